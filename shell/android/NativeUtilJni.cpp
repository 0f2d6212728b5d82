// The library's JNI entry points: load and unload hooks that install and remove the bridge's Android side,
// and the native method of the app's bridge class, which queues the shell's notices as events.

#include <jni.h>

#include "JniNativePlatform.h"
#include "eng/platform/JniHelper.h"
#include "services/NativeBridge.h"

namespace {

JniNativePlatform s_platform;

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    eng::JniHelper::setJavaVM(vm);
    JNIEnv* env = eng::JniHelper::getEnv();
    if (!env) return JNI_ERR;
    // The loader that loads this library sees the app's classes; threads the VM did not start would not.
    jclass bridge = env->FindClass(JniNativePlatform::kBridgeClass);
    if (!eng::JniHelper::clearException(env) && bridge) {
        eng::JniHelper::setClassLoaderFrom(env, bridge);
        env->DeleteLocalRef(bridge);
    }
    setNativePlatform(&s_platform);
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {
    setNativePlatform(nullptr);
    eng::JniHelper::setJavaVM(nullptr);
}

JNIEXPORT void JNICALL Java_org_quillon_keep_NativeUtil_fromNative(JNIEnv* env, jclass, jint code, jstring text) {
    fromNative(static_cast<int>(code), eng::JniHelper::toString(env, text));
}

}  // extern "C"
