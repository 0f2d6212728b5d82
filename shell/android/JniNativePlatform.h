// The Android side of the native bridge: commands and queries go to the static methods of the app's bridge
// class through the engine's JNI helper, looked up afresh on every call; a missing class or method makes a
// command do nothing and a query give "". Main thread (any attached thread works).
#pragma once

#include <string>

#include "services/NativeBridge.h"

class JniNativePlatform : public NativePlatform {
public:
    static constexpr const char* kBridgeClass = "org/quillon/keep/NativeUtil";

    explicit JniNativePlatform(const char* className = kBridgeClass) : _className(className) {}

    void fromCpp(int code, const std::string& text) override;
    std::string getNativeData(int code) override;

private:
    const char* _className;
};
