// puzzletool: solves boards, generates the game's puzzle collection and checks it.
//
//   puzzletool solve                       board strings on stdin, one solution per line
//   puzzletool generate --out DIR [--seed N] [--threads N] [--starter-only]
//   puzzletool verify DIR [--threads N]

#include "game/puzzle/SolverSearch.h"
#include "tools/puzzletool/Generator.h"
#include "tools/puzzletool/Jobs.h"
#include "tools/puzzletool/PuzzleFiles.h"
#include "tools/puzzletool/Verifier.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

using namespace boardcodes;

namespace {

// Seed for generate when --seed is absent. options.seed is set to it before the arguments are
// read, so a later --seed overrides it.
static constexpr uint64_t kDefaultSeed = 1;

// Prints the three command forms to stderr and returns 2. Callers pass that straight back for a
// malformed command line, which keeps it apart from 1 for a failed run.
int usage()
{
    std::fprintf(stderr,
                 "usage: puzzletool solve < boards\n"
                 "       puzzletool generate --out DIR [--seed N] [--threads N] [--starter-only]\n"
                 "       puzzletool verify DIR [--threads N]\n");
    return 2;
}

// Accepts only a whole decimal string: strtoull must consume at least one character and stop at
// the terminator. So "12x" or an empty text is rejected and value is left untouched.
bool parseNumber(const char* text, uint64_t* value)
{
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0') {
        return false;
    }
    *value = v;
    return true;
}

// Elapsed time uses the monotonic clock, so changes to the system clock do not skew the reported
// durations.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One line per board: the number of moves, a tab and the moves (first first) as hex codes;
// "unsolvable" when the exit cannot be reached, "invalid" for a malformed board.
int solve()
{
    std::string line;
    while (std::getline(std::cin, line)) {
        // Strips a trailing carriage return so boards from CRLF input parse like LF ones;
        // otherwise the extra character would become part of the board string.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The board string is row-major, so the goal's row is its index divided by kBoardSize. For
        // example, were kBoardSize 6, index 14 would give row 2. When no goal character is present
        // the row is -1.
        const size_t goal = line.find(kGoal);
        const int goalRow = goal == std::string::npos ? -1 : static_cast<int>(goal) / kBoardSize;
        const SearchResult result = searchSolution(line, kBoardSize - 1, goalRow);
        if (result.status == SearchStatus::kInvalidBoard) {
            std::printf("invalid\n");
        } else if (result.status != SearchStatus::kSolved) {
            std::printf("unsolvable\n");
        } else {
            // The count comes from result.moves, while the codes printed come from
            // movesInPlayOrder. Each code is four zero-padded hex digits, and the codes are
            // separated by single spaces.
            std::printf("%zu\t", result.moves.size());
            const std::vector<MoveCode> moves = movesInPlayOrder(result);
            for (size_t i = 0; i < moves.size(); ++i) {
                std::printf(i == 0 ? "%04x" : " %04x", static_cast<unsigned>(moves[i]));
            }
            std::printf("\n");
        }
    }
    return 0;
}

// Arguments arrive without the program and command names. Any unknown argument, or a --seed or
// --threads with a missing or non-numeric value, yields usage(); --out is required.
int generate(int argc, char** argv)
{
    GenerateOptions options;
    options.seed = kDefaultSeed;
    std::string out;
    for (int i = 0; i < argc; ++i) {
        uint64_t value = 0;
        if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc &&
                   parseNumber(argv[i + 1], &value)) {
            options.seed = value;
            ++i;
        } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc &&
                   parseNumber(argv[i + 1], &value)) {
            // Unlike in verify, 0 is accepted here and handed to the generator unchanged.
            options.threads = static_cast<int>(value);
            ++i;
        } else if (std::strcmp(argv[i], "--starter-only") == 0) {
            options.starterOnly = true;
        } else {
            return usage();
        }
    }
    if (out.empty()) {
        return usage();
    }
    // Progress goes to stderr, like every other message of generate.
    options.progress = [](const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); };
    const auto start = std::chrono::steady_clock::now();
    Collection collection;
    std::string error;
    // The collection is written only after generation succeeds, so a failed generation never
    // reaches writeCollection.
    if (!generateCollection(options, &collection, &error)) {
        std::fprintf(stderr, "puzzletool generate: %s\n", error.c_str());
        return 1;
    }
    if (!puzzlefiles::writeCollection(collection, out, &error)) {
        std::fprintf(stderr, "puzzletool generate: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "generated in %.1f s\n", secondsSince(start));
    return 0;
}

// The folder is the one positional argument, and a second one is a usage error. --threads needs a
// positive number; otherwise the token falls through as a positional. For example, "--threads 0"
// makes "--threads" the folder and then rejects "0".
int verify(int argc, char** argv)
{
    std::string folder;
    int threads = defaultThreadCount();
    for (int i = 0; i < argc; ++i) {
        uint64_t value = 0;
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc &&
            parseNumber(argv[i + 1], &value) && value > 0) {
            threads = static_cast<int>(value);
            ++i;
        } else if (folder.empty()) {
            folder = argv[i];
        } else {
            return usage();
        }
    }
    if (folder.empty()) {
        return usage();
    }
    const auto start = std::chrono::steady_clock::now();
    Collection collection;
    std::string error;
    if (!puzzlefiles::readCollection(folder, &collection, &error)) {
        std::fprintf(stderr, "puzzletool verify: %s\n", error.c_str());
        return 1;
    }
    std::vector<std::string> failures;
    std::string summary;
    // The summary is printed first, then one FAIL line per broken rule, then a closing line. The
    // exit status is 0 only when verifyCollection returns true.
    const bool ok = verifyCollection(collection, VerifyRules(), threads, &failures, &summary);
    std::printf("%s", summary.c_str());
    for (const std::string& failure : failures) {
        std::printf("FAIL %s\n", failure.c_str());
    }
    std::printf("%s: %zu failures, %.1f s on %d threads\n", ok ? "ok" : "broken", failures.size(),
                secondsSince(start), threads);
    return ok ? 0 : 1;
}

}  // namespace

// Dispatches on the first argument. solve must have no further arguments, while generate and
// verify get argv shifted past the program and command names, so their loops start at index 0.
int main(int argc, char** argv)
{
    if (argc < 2) {
        return usage();
    }
    const std::string command = argv[1];
    if (command == "solve" && argc == 2) {
        return solve();
    }
    if (command == "generate") {
        return generate(argc - 2, argv + 2);
    }
    if (command == "verify") {
        return verify(argc - 2, argv + 2);
    }
    return usage();
}
