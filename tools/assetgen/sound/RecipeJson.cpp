/*
 * Checks recipe JSON field by field and builds voices from it. The helpers pass a path down with
 * each nested value, so whichever check fails first can throw a RecipeError naming the exact
 * field. Callers first reject unknown keys, then read each field with its range and fallback; the
 * voice reader combines these helpers for all its nested settings.
 */
#include "RecipeJson.h"

#include <rapidjson/error/en.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace synth::recipe {

namespace {

// As an upper bound this means no limit, and range() then words the message with the minimum
// alone.
constexpr double kInf = std::numeric_limits<double>::infinity();

// An empty path stands for the top level, giving "tempo"; otherwise the result is like
// "voices[1].gain".
std::string field(const std::string& path, const char* key) { return path.empty() ? key : path + "." + key; }

std::string range(double min, double max) {
    auto text = [](double v) {
        std::string s = std::to_string(v);
        // to_string writes six decimals, so 0.9 arrives as "0.900000" and is cut to "0.9". For 10
        // the strip stops at the point, leaving "10.", and the next line removes the point; the
        // zero of 10 itself survives.
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
        return s;
    };
    if (max == kInf) return "a number >= " + text(min);
    return "a number from " + text(min) + " to " + text(max);
}

// An absent filter keeps the default settings, but one that is present must give its cutoff.
FilterSettings filter(const rapidjson::Value& parent, const char* key, const std::string& path) {
    FilterSettings settings;
    if (!parent.HasMember(key)) return settings;
    const std::string here = field(path, key);
    const rapidjson::Value& value = object(parent, key, path);
    onlyKeys(value, here, {"cutoff", "resonance", "slide"});
    settings.cutoff = requiredNumber(value, "cutoff", here, 1.0, 22000.0);
    settings.resonance = number(value, "resonance", here, 0.0, 0.0, 1.0);
    settings.slide = number(value, "slide", here, 0.0, -20.0, 20.0);
    return settings;
}

}  // namespace

rapidjson::Document parse(const std::string& text) {
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    if (document.HasParseError()) {
        throw RecipeError("not valid JSON at offset " + std::to_string(document.GetErrorOffset()) + ": " +
                          rapidjson::GetParseError_En(document.GetParseError()));
    }
    // The member lookups in the other helpers need an object, so a top-level array or number is
    // refused here.
    expectObject(document, "recipe");
    return document;
}

void expectObject(const rapidjson::Value& value, const std::string& path) {
    if (!value.IsObject()) throw RecipeError(path + ": expected an object");
}

// Returns a reference into the parent's document, which must outlive it.
const rapidjson::Value& object(const rapidjson::Value& parent, const char* key, const std::string& path) {
    auto it = parent.FindMember(key);
    if (it == parent.MemberEnd()) throw RecipeError(field(path, key) + ": missing");
    expectObject(it->value, field(path, key));
    return it->value;
}

void onlyKeys(const rapidjson::Value& object, const std::string& path, std::initializer_list<const char*> keys) {
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        const char* name = it->name.GetString();
        // "comment" is accepted in every object checked here, so recipes can carry notes although
        // JSON has no comment syntax.
        bool known = std::strcmp(name, "comment") == 0;
        for (const char* key : keys) known = known || std::strcmp(name, key) == 0;
        if (!known) throw RecipeError(field(path, name) + ": unknown field");
    }
}

double number(const rapidjson::Value& object, const char* key, const std::string& path, double fallback, double min,
              double max) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) return fallback;
    // The type is tested before GetDouble, which RapidJSON allows only on numbers.
    if (!it->value.IsNumber()) throw RecipeError(field(path, key) + ": expected " + range(min, max));
    const double value = it->value.GetDouble();
    // Written as a negated range test so that NaN, which fails both comparisons, would be refused
    // as well.
    if (!(value >= min && value <= max)) throw RecipeError(field(path, key) + ": expected " + range(min, max));
    return value;
}

double requiredNumber(const rapidjson::Value& object, const char* key, const std::string& path, double min,
                      double max) {
    if (!object.HasMember(key)) throw RecipeError(field(path, key) + ": missing");
    // The fallback of 0.0 is never returned, because presence was checked just above.
    return number(object, key, path, 0.0, min, max);
}

int integer(const rapidjson::Value& object, const char* key, const std::string& path, int fallback, int min, int max) {
    const double value = number(object, key, path, fallback, min, max);
    // Tests the value rather than its spelling: 4.0 passes as 4 and 4.5 is refused. The range was
    // already checked, so the cast below cannot overflow.
    if (value != std::floor(value)) {
        throw RecipeError(field(path, key) + ": expected a whole number from " + std::to_string(min) + " to " +
                          std::to_string(max));
    }
    return static_cast<int>(value);
}

std::string requiredString(const rapidjson::Value& object, const char* key, const std::string& path) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd()) throw RecipeError(field(path, key) + ": missing");
    if (!it->value.IsString()) throw RecipeError(field(path, key) + ": expected a string");
    return it->value.GetString();
}

// Reads the fields in a fixed order and stops at the first failure, so a recipe with several
// mistakes reports one at a time. Optional fields fall back to the values given here; wave and
// envelope must be present.
Voice voice(const rapidjson::Value& value, const std::string& path, bool requireFrequency) {
    expectObject(value, path);
    onlyKeys(value, path,
             {"wave", "duty", "dutySlide", "frequency", "slide", "deltaSlide", "vibrato", "arpeggio", "envelope",
              "lowPass", "highPass", "gain", "delay", "seed"});
    Voice v;
    const std::string wave = requiredString(value, "wave", path);
    if (!waveFromName(wave, v.wave)) {
        throw RecipeError(field(path, "wave") + ": unknown wave \"" + wave +
                          "\" (square, saw, sine, triangle or noise)");
    }
    v.duty = number(value, "duty", path, 0.5, 0.0, 1.0);
    v.dutySlide = number(value, "dutySlide", path, 0.0, -10.0, 10.0);
    v.frequency = requireFrequency ? requiredNumber(value, "frequency", path, 10.0, 48000.0)
                                   : number(value, "frequency", path, 440.0, 10.0, 48000.0);
    v.slide = number(value, "slide", path, 0.0, -1000.0, 1000.0);
    v.deltaSlide = number(value, "deltaSlide", path, 0.0, -10000.0, 10000.0);
    // Vibrato may be left out entirely, but once present it needs both depth and rate.
    if (value.HasMember("vibrato")) {
        const std::string here = field(path, "vibrato");
        const rapidjson::Value& vibrato = object(value, "vibrato", path);
        onlyKeys(vibrato, here, {"depth", "rate"});
        v.vibratoDepth = requiredNumber(vibrato, "depth", here, 0.0, 24.0);
        v.vibratoRate = requiredNumber(vibrato, "rate", here, 0.0, 100.0);
    }
    if (value.HasMember("arpeggio")) {
        const rapidjson::Value& steps = value["arpeggio"];
        const std::string here = field(path, "arpeggio");
        if (!steps.IsArray()) throw RecipeError(here + ": expected an array of steps");
        for (rapidjson::SizeType i = 0; i < steps.Size(); ++i) {
            const std::string at = here + "[" + std::to_string(i) + "]";
            expectObject(steps[i], at);
            onlyKeys(steps[i], at, {"time", "semitones"});
            // Braced initialisers are evaluated left to right, so a step lacking both fields
            // reports "time" first. Time has no upper limit.
            v.arpeggio.push_back(
                {requiredNumber(steps[i], "time", at, 0.0, kInf), requiredNumber(steps[i], "semitones", at, -48, 48)});
        }
    }
    const std::string here = field(path, "envelope");
    // The object is required although each of its fields is optional; an empty one means full
    // level at once, no hold and no release.
    const rapidjson::Value& envelope = object(value, "envelope", path);
    onlyKeys(envelope, here, {"attack", "decay", "sustain", "hold", "release"});
    v.envelope.attack = number(envelope, "attack", here, 0.0, 0.0, 10.0);
    v.envelope.decay = number(envelope, "decay", here, 0.0, 0.0, 10.0);
    v.envelope.sustain = number(envelope, "sustain", here, 1.0, 0.0, 1.0);
    // Hold is stored on the voice, not the envelope, because the envelope takes its gate time from
    // outside.
    v.hold = number(envelope, "hold", here, 0.0, 0.0, 10.0);
    v.envelope.release = number(envelope, "release", here, 0.0, 0.0, 10.0);
    v.lowPass = filter(value, "lowPass", path);
    v.highPass = filter(value, "highPass", path);
    v.gain = number(value, "gain", path, 1.0, 0.0, 4.0);
    v.delay = number(value, "delay", path, 0.0, 0.0, 10.0);
    // The upper bound, 1073741824, fits an int and is exact as a double, so the seed passes
    // through both unchanged.
    v.seed = static_cast<uint32_t>(integer(value, "seed", path, 1, 1, 1 << 30));
    return v;
}

}  // namespace synth::recipe
