// JNI access for the Android side of the platform: the Java VM handed over at load time, the calling thread's
// environment (attached on first use), static method lookup, and text conversion between UTF-8 and Java strings.
// Built only where JNI headers exist. Any thread; every lookup is made afresh and leaves no Java exception pending.
#pragma once

#include <jni.h>

#include <string>

namespace eng {

struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;  // a local reference the caller deletes
    jmethodID methodID = nullptr;
};

class JniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();
    // Classes are then looked up through the class loader of `anchor` (a class of the app), which also works
    // on threads the VM did not start; without one, through FindClass.
    static void setClassLoaderFrom(JNIEnv* env, jclass anchor);
    // The calling thread's environment; null without a VM or when the thread cannot be attached.
    static JNIEnv* getEnv();

    // `className` with slashes ("org/quillon/keep/NativeUtil"). False when the VM, class or method is missing.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature);
    // A local reference; invalid UTF-8 bytes become U+FFFD. Null when the VM is out of memory.
    static jstring newString(JNIEnv* env, const std::string& utf8);
    // "" for null.
    static std::string toString(JNIEnv* env, jstring text);
    // Clears a pending Java exception; true when there was one.
    static bool clearException(JNIEnv* env);
};

}  // namespace eng
