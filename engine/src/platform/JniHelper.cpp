// Compiled to nothing where no JNI headers are found (the JNI shell adds them when a JDK is present).
#if __has_include(<jni.h>)

#include "eng/platform/JniHelper.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "eng/base/Utf8.h"

namespace eng {

namespace {

std::atomic<JavaVM*> s_vm{nullptr};
// Guards s_loader and s_loadClass, which are replaced together and used as a pair.
std::mutex s_loaderLock;
jobject s_loader = nullptr;  // global reference
jmethodID s_loadClass = nullptr;

// Detaches a thread that getEnv attached when the thread ends.
struct AttachedThread {
    // Stays null on threads that were already attached when getEnv first saw them, so their end
    // does not detach them.
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread t_attached;

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at `i`; a malformed one gives U+FFFD and skips one byte.
char32_t decodeUtf8(const std::string& s, size_t& i) {
    char32_t cp;
    if (utf8::decodeNext(s, i, cp)) return cp;
    ++i;
    return kReplacement;
}

// Prefers the stored loader, because FindClass on a thread attached from native code sees only the
// system loader's classes. Returns a local reference that the caller must delete. A failed lookup
// can leave a Java exception pending, which the caller has to clear before it goes on.
jclass findClass(JNIEnv* env, const char* className) {
    std::lock_guard<std::mutex> guard(s_loaderLock);
    if (!s_loader) return env->FindClass(className);
    std::string dotted(className);
    // loadClass expects dots where FindClass expects slashes: java/lang/String becomes
    // java.lang.String.
    for (char& c : dotted)
        if (c == '/') c = '.';
    jstring name = env->NewStringUTF(dotted.c_str());
    if (!name) return nullptr;
    jobject found = env->CallObjectMethod(s_loader, s_loadClass, name);
    env->DeleteLocalRef(name);
    return static_cast<jclass>(found);
}

}  // namespace

void JniHelper::setJavaVM(JavaVM* vm) { s_vm.store(vm); }

JavaVM* JniHelper::getJavaVM() { return s_vm.load(); }

// Asks anchor for its class loader and keeps it, so that later lookups on other threads see the
// classes anchor can see. If no loader comes back, the former one stays in place.
void JniHelper::setClassLoaderFrom(JNIEnv* env, jclass anchor) {
    if (!env || !anchor) return;
    jclass classClass = env->FindClass("java/lang/Class");
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID getLoader =
        classClass ? env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;") : nullptr;
    jmethodID loadClass =
        loaderClass ? env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;") : nullptr;
    jobject loader = getLoader && loadClass ? env->CallObjectMethod(anchor, getLoader) : nullptr;
    // Most JNI calls are forbidden while an exception is pending, so it goes before the reference
    // work below.
    clearException(env);
    if (loader) {
        std::lock_guard<std::mutex> guard(s_loaderLock);
        if (s_loader) env->DeleteGlobalRef(s_loader);
        // A local reference ends with the native call that made it; the global one keeps the
        // loader alive for later calls.
        s_loader = env->NewGlobalRef(loader);
        s_loadClass = loadClass;
        env->DeleteLocalRef(loader);
    }
    if (classClass) env->DeleteLocalRef(classClass);
    if (loaderClass) env->DeleteLocalRef(loaderClass);
}

// Gives the calling thread's environment, attaching the thread if needed. A JNIEnv is valid only
// on its own thread, so fetch it here on each thread rather than passing it along.
JNIEnv* JniHelper::getEnv() {
    JavaVM* vm = getJavaVM();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (state == JNI_OK) return env;
    if (state != JNI_EDETACHED) return nullptr;
    // Threads the VM did not start stay attached until they end.
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return nullptr;
    // Arms the thread-local destructor: JNI requires an attached native thread to detach before it
    // exits.
    t_attached.vm = vm;
    return env;
}

// On success info.classID is a local reference that passes to the caller. On failure info keeps
// its default values, and an exception raised by the lookup has been cleared.
bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* className, const char* methodName,
                                    const char* signature) {
    info = JniMethodInfo();
    JNIEnv* env = getEnv();
    if (!env) return false;
    jclass found = findClass(env, className);
    if (clearException(env) || !found) {
        if (found) env->DeleteLocalRef(found);
        return false;
    }
    jmethodID method = env->GetStaticMethodID(found, methodName, signature);
    if (clearException(env) || !method) {
        env->DeleteLocalRef(found);
        return false;
    }
    info.env = env;
    info.classID = found;
    info.methodID = method;
    return true;
}

// Builds UTF-16 itself because NewStringUTF expects modified UTF-8, which encodes characters above
// U+FFFF differently. The result is a local reference, or null if the VM could not create the
// string.
jstring JniHelper::newString(JNIEnv* env, const std::string& utf8) {
    std::vector<jchar> units;
    // Enough for any input, as no sequence yields more units than it has bytes.
    units.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = decodeUtf8(utf8, i);
        if (cp >= 0x10000) {
            // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D give
            // 0xD83D and whose lower ten bits 0x200 give 0xDE00.
            cp -= 0x10000;
            units.push_back(static_cast<jchar>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<jchar>(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(static_cast<jchar>(cp));
        }
    }
    jstring text = env->NewString(units.data(), static_cast<jsize>(units.size()));
    clearException(env);
    return text;
}

std::string JniHelper::toString(JNIEnv* env, jstring text) {
    if (!env || !text) return "";
    jsize length = env->GetStringLength(text);
    const jchar* units = env->GetStringChars(text, nullptr);
    if (!units) {
        clearException(env);
        return "";
    }
    std::string out;
    out.reserve(static_cast<size_t>(length));
    for (jsize i = 0; i < length; ++i) {
        char32_t cp = units[i];
        // A high surrogate followed by a low one forms a single character, so D83D DE00 gives
        // U+1F600. A lone surrogate has no valid UTF-8 form and is replaced.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
        }
        utf8::append(out, cp);
    }
    env->ReleaseStringChars(text, units);
    return out;
}

// Returns true only when an exception was pending, so callers can use it as the failure test for
// the call just made.
bool JniHelper::clearException(JNIEnv* env) {
    if (!env || !env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

}  // namespace eng

#endif
