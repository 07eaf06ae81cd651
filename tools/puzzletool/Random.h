#pragma once

#include <cstdint>

// A small seeded generator whose sequence is the same on every platform and library (the
// standard distributions are not), so a seed always gives the same collection.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}

    // Derives an independent stream for one job from a seed and the job's numbers.
    static uint64_t mix(uint64_t seed, uint64_t a, uint64_t b = 0)
    {
        Random r(seed ^ (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xD1B54A32D192ED03ull));
        r.next();
        return r.next();
    }

    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

    // 0 .. bound - 1.
    int below(int bound) { return static_cast<int>(next() % static_cast<uint64_t>(bound)); }

private:
    uint64_t state_;
};
