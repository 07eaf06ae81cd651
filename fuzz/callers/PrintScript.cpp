// Prints the scripts of the hostile engine caller's inputs: for each file, its bytes as a list
// a test row can carry, then one line per step.
// Usage: fuzz_callers_script FILE...

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/callers/Script.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::ifstream file(argv[i], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "%s: cannot read\n", argv[i]);
            return 1;
        }
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
        std::printf("%s (%zu bytes)\nbytes: {%s}\nscript:\n%s", argv[i], bytes.size(),
                    callers::hexList(bytes).c_str(),
                    callers::print(callers::decode(bytes)).c_str());
    }
    return 0;
}
