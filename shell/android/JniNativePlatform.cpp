/*
 * Calls the bridge class's static Java methods, clearing any exception they leave and releasing
 * the local references by hand.
 */
#include "JniNativePlatform.h"

#include "eng/platform/JniHelper.h"

void JniNativePlatform::fromCpp(int code, const std::string& text) {
    eng::JniMethodInfo info;
    if (!eng::JniHelper::getStaticMethodInfo(info, _className, "fromCpp", "(ILjava/lang/String;)V")) return;
    jstring argument = eng::JniHelper::newString(info.env, text);
    if (argument) {
        info.env->CallStaticVoidMethod(info.classID, info.methodID, static_cast<jint>(code), argument);
        eng::JniHelper::clearException(info.env);
        info.env->DeleteLocalRef(argument);
    }
    // Local references otherwise last until the thread returns to Java, so repeated calls from a
    // native loop would pile them up.
    info.env->DeleteLocalRef(info.classID);
}

std::string JniNativePlatform::getNativeData(int code) {
    eng::JniMethodInfo info;
    if (!eng::JniHelper::getStaticMethodInfo(info, _className, "getNativeData", "(I)Ljava/lang/String;")) return "";
    auto value =
        static_cast<jstring>(info.env->CallStaticObjectMethod(info.classID, info.methodID, static_cast<jint>(code)));
    std::string out;
    // The exception is cleared before the string is read, since few JNI calls are allowed while
    // one is pending; a throw or a null gives "".
    if (!eng::JniHelper::clearException(info.env) && value) out = eng::JniHelper::toString(info.env, value);
    if (value) info.env->DeleteLocalRef(value);
    info.env->DeleteLocalRef(info.classID);
    return out;
}
