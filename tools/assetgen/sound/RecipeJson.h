// Reading recipe files: JSON fields with ranges, unknown-field checks and voice settings, each failure
// naming the field it is about ("voices[1].envelope.attack: ..."). Used by the effect and music readers;
// any thread.
#pragma once

#include <rapidjson/document.h>

#include <initializer_list>
#include <stdexcept>
#include <string>

#include "Voice.h"

namespace synth {

struct RecipeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

namespace recipe {

rapidjson::Document parse(const std::string& text);

// The member `key`, which must be an object; path names it in errors.
const rapidjson::Value& object(const rapidjson::Value& parent, const char* key, const std::string& path);
void expectObject(const rapidjson::Value& value, const std::string& path);
void onlyKeys(const rapidjson::Value& object, const std::string& path, std::initializer_list<const char*> keys);

// The number under key, or fallback when it is absent; a present value must lie in [min, max].
double number(const rapidjson::Value& object, const char* key, const std::string& path, double fallback, double min,
              double max);
double requiredNumber(const rapidjson::Value& object, const char* key, const std::string& path, double min, double max);
// A whole number under key, or fallback when it is absent.
int integer(const rapidjson::Value& object, const char* key, const std::string& path, int fallback, int min, int max);
std::string requiredString(const rapidjson::Value& object, const char* key, const std::string& path);

// A voice; without requireFrequency a missing "frequency" stays 440 Hz (a pitched instrument gets its
// frequency from the notes it plays).
Voice voice(const rapidjson::Value& value, const std::string& path, bool requireFrequency);

}  // namespace recipe
}  // namespace synth
