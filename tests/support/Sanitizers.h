#pragma once

// Which sanitizer a test program is built with. GCC says so with __SANITIZE_ADDRESS__ and
// __SANITIZE_THREAD__; clang only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define PARVOLUX_TEST_SANITIZER_ADDRESS 1
#endif
#if defined(__SANITIZE_THREAD__)
#define PARVOLUX_TEST_SANITIZER_THREAD 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PARVOLUX_TEST_SANITIZER_ADDRESS 1
#endif
#if __has_feature(thread_sanitizer)
#define PARVOLUX_TEST_SANITIZER_THREAD 1
#endif
#endif
#ifndef PARVOLUX_TEST_SANITIZER_ADDRESS
#define PARVOLUX_TEST_SANITIZER_ADDRESS 0
#endif
#ifndef PARVOLUX_TEST_SANITIZER_THREAD
#define PARVOLUX_TEST_SANITIZER_THREAD 0
#endif

// 1 where the sanitizer's allocator keeps a heap (and shadow memory) of its own, so what the
// process holds says little about what the program asked for.
#define PARVOLUX_TEST_SANITIZED_HEAP \
    (PARVOLUX_TEST_SANITIZER_ADDRESS || PARVOLUX_TEST_SANITIZER_THREAD)
