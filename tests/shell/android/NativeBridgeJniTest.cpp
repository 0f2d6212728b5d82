/*
 * Runs the native bridge against a real Java virtual machine, in both directions. Notices sent
 * from Java go through the loaded library into the hub's event queue, and hub->step hands them to
 * the screen one at a time. Commands and queries from C++ go to static Java methods, whose record
 * the tests read back. The virtual machine is shared by the tests while the hub is new for each,
 * so Java state may carry over. Without a JDK, a single skipped test takes their place.
 */
#include <gtest/gtest.h>

#ifdef BRK_NO_JNI

TEST(NativeBridgeJniTest, NeedsAJdk) { GTEST_SKIP() << "no JDK was found: brk_jni is not built"; }

#else

#include <jni.h>

#include <string>
#include <thread>
#include <vector>

#include "JniNativePlatform.h"
#include "eng/platform/JniHelper.h"
#include "net/EventReceiver.h"
#include "net/NvEvent.h"
#include "net/SuperManager.h"
#include "services/NativeBridge.h"

namespace {

// One VM for the program (a process can start only one), with brk_jni loaded as the app would load it.
JNIEnv* startJvm() {
    // The static runs the start-up once and keeps its result, a failure too: after a failed start
    // later calls get nullptr again instead of a second attempt.
    static JNIEnv* env = [] {
        std::string classPath = std::string("-Djava.class.path=") + BRK_JAVA_CLASS_PATH;
        JavaVMOption options[2];
        options[0].optionString = const_cast<char*>(classPath.c_str());
        // Makes the virtual machine use fewer operating system signals, so it interferes less with
        // the handling in the host program.
        options[1].optionString = const_cast<char*>("-Xrs");
        JavaVMInitArgs args;
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        args.ignoreUnrecognized = JNI_FALSE;
        JavaVM* vm = nullptr;
        JNIEnv* created = nullptr;
        if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&created), &args) != JNI_OK) return (JNIEnv*)nullptr;
        // Loaded from a class of the app, so that the app's class loader finds the native method.
        jclass recorder = created->FindClass("org/quillon/keep/test/Recorder");
        if (!recorder) return (JNIEnv*)nullptr;
        jmethodID load = created->GetStaticMethodID(recorder, "loadLibrary", "(Ljava/lang/String;)V");
        jstring library = created->NewStringUTF(BRK_JNI_LIBRARY);
        created->CallStaticVoidMethod(recorder, load, library);
        // A Java exception stays pending after the call and has to be dealt with before most other
        // JNI calls. ExceptionDescribe prints it and clears it.
        if (created->ExceptionCheck()) {
            created->ExceptionDescribe();
            return (JNIEnv*)nullptr;
        }
        return created;
    }();
    return env;
}

class Events : public EventReceiver {
public:
    // Copies type and text, so the checks don't depend on how long the event itself lives.
    void processEvent(NvEvent* event) override { seen.emplace_back(event->type, event->text); }
    std::vector<std::pair<int, std::string> > seen;
};

class NativeBridgeJniTest : public ::testing::Test {
protected:
    void SetUp() override {
        env = startJvm();
        ASSERT_NE(env, nullptr);
        recorder = env->FindClass("org/quillon/keep/test/Recorder");
        ASSERT_NE(recorder, nullptr);
        callStatic("install", "()V");
        hub = new SuperManager();
        // The hub gets the address of a fixture member. TearDown releases the hub first, while
        // events still exists.
        hub->setScreen(&events);
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp has failed, so hub and recorder may still
        // be null here.
        if (hub) hub->release();
        if (recorder) env->DeleteLocalRef(recorder);
    }
    void callStatic(const char* name, const char* signature) {
        env->CallStaticVoidMethod(recorder, env->GetStaticMethodID(recorder, name, signature));
        ASSERT_FALSE(env->ExceptionCheck());
    }
    void notify(const char* method, int code, const std::string& text) {
        jstring argument = eng::JniHelper::newString(env, text);
        env->CallStaticVoidMethod(recorder, env->GetStaticMethodID(recorder, method, "(ILjava/lang/String;)V"),
                                  static_cast<jint>(code), argument);
        // The test thread is native and doesn't return to Java, which would free local references.
        // They're deleted by hand, or they would pile up in the virtual machine.
        env->DeleteLocalRef(argument);
        ASSERT_FALSE(env->ExceptionCheck());
    }
    std::vector<std::string> takeCommands() {
        jmethodID take = env->GetStaticMethodID(recorder, "takeCommands", "()[Ljava/lang/String;");
        auto list = static_cast<jobjectArray>(env->CallStaticObjectMethod(recorder, take));
        std::vector<std::string> out;
        for (jsize i = 0; i < env->GetArrayLength(list); ++i) {
            auto item = static_cast<jstring>(env->GetObjectArrayElement(list, i));
            out.push_back(eng::JniHelper::toString(env, item));
            env->DeleteLocalRef(item);
        }
        env->DeleteLocalRef(list);
        return out;
    }

    JNIEnv* env = nullptr;
    jclass recorder = nullptr;
    SuperManager* hub = nullptr;
    Events events;
};

TEST_F(NativeBridgeJniTest, NoticesFromJavaReachTheEventQueueOnePerFrame) {
    // The text holds UTF-8 sequences of two, three and four bytes. The last kind becomes a
    // surrogate pair in a Java string, which JNI's own modified UTF-8 would encode differently.
    const std::string text = "{\"ec\":0,\"id\":1001,\"note\":\"caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80\"}";
    notify("notifyCore", -4, text);
    notify("notifyFromThread", -8, "");
    // Both notices are already queued when the Java calls return, the one from the other thread
    // included, but nothing is delivered until the hub steps.
    EXPECT_EQ(hub->getEventCount(), 2u);
    hub->step(0.f);
    ASSERT_EQ(events.seen.size(), 1u);
    EXPECT_EQ(events.seen[0], std::make_pair(-4, text)) << "the text survives both conversions";
    hub->step(0.f);
    ASSERT_EQ(events.seen.size(), 2u);
    EXPECT_EQ(events.seen[1].first, -8);
}

TEST_F(NativeBridgeJniTest, CommandsAndQueriesReachTheJavaMethods) {
    ASSERT_NE(getNativePlatform(), nullptr) << "loading brk_jni installs the bridge";
    // Empties the record first, so that the comparison below sees only the commands sent by this
    // test.
    takeCommands();
    fromCpp(-6, "");
    fromCpp(-10, "page \xE2\x9C\x93");
    EXPECT_EQ(takeCommands(), (std::vector<std::string>{"-6:", "-10:page \xE2\x9C\x93"}));
    EXPECT_EQ(getNativeData(7), "seven \xE2\x9C\x93 \xF0\x9F\x98\x80");
    EXPECT_EQ(getNativeData(8), "") << "a null answer is the empty text";

    // A thread the VM did not start is attached for the call.
    std::string fromThread;
    // The join comes before fromThread is read, so the two threads don't touch the string at the
    // same time.
    std::thread([&] {
        fromCpp(-7, "");
        fromThread = getNativeData(7);
    }).join();
    EXPECT_EQ(fromThread, "seven \xE2\x9C\x93 \xF0\x9F\x98\x80");
    EXPECT_EQ(takeCommands(), std::vector<std::string>{"-7:"});
}

TEST_F(NativeBridgeJniTest, AMissingClassOrMethodIsSurvived) {
    JniNativePlatform missingClass("org/quillon/keep/NoSuchBridge");
    missingClass.fromCpp(-6, "");
    EXPECT_EQ(missingClass.getNativeData(7), "");
    // A failed lookup leaves a Java exception pending. The bridge has to clear it, as further JNI
    // calls on this thread would otherwise be invalid.
    EXPECT_FALSE(env->ExceptionCheck());

    JniNativePlatform partial("org/quillon/keep/test/Partial");
    // The class keeps its count for the life of the virtual machine, which an earlier test may have started.
    jclass partialClass = env->FindClass("org/quillon/keep/test/Partial");
    jfieldID commands = env->GetStaticFieldID(partialClass, "commands", "I");
    const jint before = env->GetStaticIntField(partialClass, commands);
    partial.fromCpp(-6, "");
    EXPECT_EQ(partial.getNativeData(7), "") << "no getNativeData method";
    EXPECT_FALSE(env->ExceptionCheck());
    // The count goes up by one, so fromCpp works although getNativeData is missing from the same
    // class: one missing method doesn't disable the other.
    EXPECT_EQ(env->GetStaticIntField(partialClass, commands), before + 1);
    env->DeleteLocalRef(partialClass);

    eng::JniMethodInfo info;
    // The method exists with a string as second argument, so the signature (I)V doesn't match. On
    // failure classID stays null and the caller has no reference to release.
    EXPECT_FALSE(eng::JniHelper::getStaticMethodInfo(info, JniNativePlatform::kBridgeClass, "fromCpp", "(I)V"));
    EXPECT_EQ(info.classID, nullptr);
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(NativeBridgeJniTest, MalformedUtf8BecomesReplacementCharacters) {
    // The literal is split after \xFF because the following b would be read as another hex digit.
    // Of the 7 bytes, a and b are valid; the other five become one replacement character each,
    // including the cut-off E2 9C and the overlong C0 80.
    jstring text = eng::JniHelper::newString(env, std::string("a\xFF"
                                                              "b\xE2\x9C"
                                                              "\xC0\x80",
                                                              7));
    EXPECT_EQ(eng::JniHelper::toString(env, text),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    env->DeleteLocalRef(text);
}

}  // namespace

#endif
