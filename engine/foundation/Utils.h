#pragma once

#include <cstdint>

#include "engine/foundation/LanguageType.h"

namespace engine {
namespace utils {

// Reads a decimal number keeping at most 7 digits after the point (an exponent that follows
// is kept), so text written with more digits reads as the value stored. Null gives 0.0.
double atof(const char* text);

// The smallest power of two not below x; 0 when x is 0 or less, and 0 when the answer would
// not fit in 32 signed bits (x above 2^30).
int32_t nextPOT(int32_t x);

// Wall-clock milliseconds since the Unix epoch; only differences are meaningful.
int64_t getTimeInMilliseconds();

// Maps the first two characters of an ISO 639-1 code (case-sensitive) to a language;
// anything unknown, English included, gives ENGLISH.
LanguageType getLanguageTypeByISO2(const char* code);

}  // namespace utils
}  // namespace engine
