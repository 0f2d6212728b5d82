// Money formats for scores and gold, placeholder filling, and text splitting.
#include <cmath>
#include <cstdio>

#include "data/entry.h"

namespace entry {

std::string formatMoney(long long value, int power) {
    // Negative values also leave here, so they are shown without separators or a unit.
    if (value < 1000) return std::to_string(value);
    // The threshold is computed in single precision on purpose: 10^12 becomes 999,999,995,904.
    auto threshold = static_cast<long long>(powf(10.f, static_cast<float>(power)));
    const char* unit = "";
    // The same threshold is tested again after each division. With power 6, 12345678 passes once
    // and becomes 12345, which is below 1000000, so the text is "12.345K".
    if (value >= threshold) {
        value /= 1000;
        unit = "K";
        if (value >= threshold) {
            value /= 1000;
            unit = "M";
            if (value >= threshold) {
                value /= 1000;
                unit = "B";
            }
        }
    }
    std::string digits = std::to_string(value);
    std::string text;
    text.reserve(digits.size() + digits.size() / 3 + 1);
    for (size_t i = 0; i < digits.size(); ++i) {
        // A dot goes wherever the digits still to come form whole groups of three: for 1234567
        // that is before the 2 and before the 5.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += '.';
        text += digits[i];
    }
    return text + unit;
}

std::string formatMoney2(long long value, bool full) {
    long long number = value;
    long long remainder = 0;
    const char* unit = "";
    char fraction[16] = "";
    if (value >= 1000000) {
        number = value / 1000000;
        remainder = value % 1000000;
        unit = "M";
        // Zero padding keeps the place value: 1050000 leaves 50000, written "050000", so the
        // fraction starts with 0 and not 5.
        if (remainder != 0) std::snprintf(fraction, sizeof fraction, "%06d", static_cast<int>(remainder));
    } else if (value >= 1000) {
        number = value / 1000;
        remainder = value % 1000;
        unit = "K";
        if (remainder != 0) std::snprintf(fraction, sizeof fraction, "%03d", static_cast<int>(remainder));
    }
    // Three decimals are kept at most, cut and not rounded. The full form then drops trailing
    // zeros, so 1250 gives "1,25K"; the short form keeps one digit, "1,2K", or none if that digit
    // is 0, so 1050 gives "1K".
    std::string shown(fraction, fraction[0] ? 3 : 0);
    if (full) {
        while (!shown.empty() && shown.back() == '0') shown.pop_back();
    } else {
        shown = shown.empty() || shown[0] == '0' ? "" : shown.substr(0, 1);
    }
    char text[64];
    std::snprintf(text, sizeof text, "%d%s%s", static_cast<int>(number), shown.empty() ? "" : ("," + shown).c_str(),
                  unit);
    return text;
}

std::string fillText(const std::string& format, const std::vector<std::string>& arguments) {
    std::string out;
    out.reserve(format.size());
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        // The scan moves along `format` alone, so a "%s" inside an argument is not filled in turn.
        // "%s of %s" with the one argument "3" gives "3 of %s".
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's' && next < arguments.size()) {
            out += arguments[next++];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

void split(const std::string& text, char delimiter, std::vector<std::string>& out) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(delimiter, start);
        if (end == std::string::npos) {
            out.push_back(text.substr(start));
            return;
        }
        out.push_back(text.substr(start, end - start));
        // A delimiter at the end puts `start` at the text's size and ends the loop, so "a,,b,"
        // gives "a", "" and "b".
        start = end + 1;
    }
}

std::vector<std::string> split(const std::string& text, char delimiter) {
    std::vector<std::string> pieces;
    split(text, delimiter, pieces);
    return pieces;
}

}  // namespace entry
