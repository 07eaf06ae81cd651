// thumbnails --db PUZZLES.DB --out DIR [--out DIR...]
// Draws every puzzle's thumbnail into the numbered sheets the puzzle list loads.
#include "tools/thumbnails/ThumbnailSheets.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::string database;
    std::vector<std::string> outDirs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--db" && i + 1 < argc) {
            database = argv[++i];
        } else if (arg == "--out" && i + 1 < argc) {
            outDirs.push_back(argv[++i]);
        } else {
            database.clear();
            break;
        }
    }
    if (database.empty() || outDirs.empty()) {
        std::fprintf(stderr, "usage: thumbnails --db PUZZLES.DB --out DIR [--out DIR...]\n");
        return 2;
    }
    return tools::writeThumbnailSheets(database, outDirs) ? 0 : 1;
}
