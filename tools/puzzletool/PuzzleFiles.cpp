/*
 * Writes a collection to a folder as one SQLite database, one min-move byte file per pack and
 * property lists of sub-pack ranges, and reads those files back into a Collection. writeCollection
 * recreates the database inside one transaction through the Database and Statement wrappers, then
 * writes the byte files and the plists. readCollection fills a local Collection from the database,
 * the byte files and the plists in that order, and copies it out only when every step succeeded.
 * Regular boards are stored as block records and daily boards as board strings, so both directions
 * convert only the regular ones. Every helper reports failure by returning false with a reason in
 * *error.
 */
#include "tools/puzzletool/PuzzleFiles.h"

#include <sqlite3.h>
#include <tinyxml2.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

using namespace boardcodes;

namespace puzzlefiles {

namespace {

const char* const kDatabaseName = "puzzles.db";
const char* const kSubPacksName = "subpacks.plist";
const char* const kDailySubPacksName = "daily-subpacks.plist";

// One string holding every statement, which sqlite3_exec runs in turn. The unique indexes on
// (pack, puzzle) are what readCollection later looks for. CREATE TABLE without IF NOT EXISTS needs
// a fresh file, which is why writeCollection removes the old database first.
const char* const kSchema =
    "CREATE TABLE packs (pack INTEGER NOT NULL, name TEXT NOT NULL, puzzles INTEGER NOT NULL);"
    "CREATE UNIQUE INDEX packs_pack ON packs (pack);"
    "CREATE TABLE puzzles (pack INTEGER NOT NULL, puzzle INTEGER NOT NULL,"
    " minmove INTEGER NOT NULL, board TEXT NOT NULL);"
    "CREATE UNIQUE INDEX puzzles_pack_puzzle ON puzzles (pack, puzzle);"
    "CREATE TABLE daily_packs (pack INTEGER NOT NULL, name TEXT NOT NULL,"
    " puzzles INTEGER NOT NULL);"
    "CREATE UNIQUE INDEX daily_packs_pack ON daily_packs (pack);"
    "CREATE TABLE daily_puzzles (pack INTEGER NOT NULL, puzzle INTEGER NOT NULL,"
    " minmove INTEGER NOT NULL, board TEXT NOT NULL, puzzletype INTEGER NOT NULL);"
    "CREATE UNIQUE INDEX daily_puzzles_pack_puzzle ON daily_puzzles (pack, puzzle);";

// Pads the pack number to three digits: pack 3 gives "minmoves003.dat", or "daily-minmoves003.dat"
// for a daily pack.
std::string minMovesName(int pack, bool daily)
{
    char name[32];
    std::snprintf(name, sizeof name, daily ? "daily-minmoves%03d.dat" : "minmoves%03d.dat", pack);
    return name;
}

// Adds a slash only when the folder lacks one: "out" and "out/" both give "out/puzzles.db", and an
// empty folder leaves the bare name.
std::string join(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// Always returns false so callers can write "return fail(error, ...)"; error must not be null.
bool fail(std::string* error, const std::string& reason)
{
    *error = reason;
    return false;
}

bool writeFile(const std::string& path, const std::string& bytes, std::string* error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream is checked only after close, so a failed open, a failed write and a failed final
    // flush all end up as the same "cannot write" reason.
    return out ? true : fail(error, "cannot write " + path);
}

// Answers false only when the file cannot be opened, and sets no error text; callers build the
// message from the path. An empty file reads as an empty string.
bool readFile(const std::string& path, std::string* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    *bytes = text.str();
    return true;
}

// Escapes only the three characters that matter in element text; quotes pass through because the
// text is never placed in an attribute.
std::string escapeXml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

// An XML property list: a dictionary "pack%d" of dictionaries "subpack%d" with the integers
// "start" and "end" and the text "name".
std::string subPacksPlist(const std::vector<const PackEntry*>& packs)
{
    // The standard XML property-list preamble, followed by the root dictionary that holds one
    // entry per pack.
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n";
    // Packs are keyed by their own number, but sub-packs by their position 0, 1, 2, ... This is
    // what readSubPacks requires, since it looks keys up by counting.
    for (const PackEntry* pack : packs) {
        xml += "\t<key>pack" + std::to_string(pack->number) + "</key>\n\t<dict>\n";
        for (size_t i = 0; i < pack->subPacks.size(); ++i) {
            const SubPackEntry& s = pack->subPacks[i];
            xml += "\t\t<key>subpack" + std::to_string(i) + "</key>\n\t\t<dict>\n";
            xml += "\t\t\t<key>end</key>\n\t\t\t<integer>" + std::to_string(s.end) +
                   "</integer>\n";
            xml += "\t\t\t<key>name</key>\n\t\t\t<string>" + escapeXml(s.name) + "</string>\n";
            xml += "\t\t\t<key>start</key>\n\t\t\t<integer>" + std::to_string(s.start) +
                   "</integer>\n";
            xml += "\t\t</dict>\n";
        }
        xml += "\t</dict>\n";
    }
    xml += "</dict>\n</plist>\n";
    return xml;
}

// Maps each <key> of a plist <dict> element to the element that follows it.
std::map<std::string, const tinyxml2::XMLElement*> dictEntries(const tinyxml2::XMLElement* dict)
{
    std::map<std::string, const tinyxml2::XMLElement*> entries;
    // An absent element or one that is not a dict yields an empty map, which callers then meet as
    // missing keys rather than as a parse failure.
    if (dict == nullptr || std::string(dict->Name()) != "dict") {
        return entries;
    }
    for (const tinyxml2::XMLElement* key = dict->FirstChildElement("key"); key != nullptr;
         key = key->NextSiblingElement("key")) {
        // The value is whatever element comes next, of any name. A key without text is skipped,
        // and when a key repeats, the later value replaces the earlier one.
        const tinyxml2::XMLElement* value = key->NextSiblingElement();
        if (value != nullptr && key->GetText() != nullptr) {
            entries[key->GetText()] = value;
        }
    }
    return entries;
}

// Appends to each pack's subPacks the ranges stored under "pack<number>", stopping at the first
// problem with earlier packs already filled. readCollection passes a local copy, so a failure
// leaves the caller's collection unchanged.
bool readSubPacks(const std::string& path, std::vector<PackEntry*> packs, std::string* error)
{
    tinyxml2::XMLDocument document;
    if (document.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        return fail(error, "cannot read the property list " + path);
    }
    const tinyxml2::XMLElement* plist = document.FirstChildElement("plist");
    const auto root = dictEntries(plist != nullptr ? plist->FirstChildElement("dict") : nullptr);
    for (PackEntry* pack : packs) {
        const std::string packKey = "pack" + std::to_string(pack->number);
        const auto packIt = root.find(packKey);
        if (packIt == root.end()) {
            return fail(error, path + ": no entry " + packKey);
        }
        const auto subs = dictEntries(packIt->second);
        // The number of entries decides how many "subpack<i>" keys must exist, so the keys have to
        // be numbered without gaps: a dict holding subpack0 and subpack2 has two entries and fails
        // on subpack1.
        for (size_t i = 0; i < subs.size(); ++i) {
            const std::string subKey = "subpack" + std::to_string(i);
            const auto subIt = subs.find(subKey);
            if (subIt == subs.end()) {
                return fail(error, path + ": " + packKey + " has no entry " + subKey);
            }
            const auto fields = dictEntries(subIt->second);
            const auto start = fields.find("start");
            const auto end = fields.find("end");
            const auto name = fields.find("name");
            SubPackEntry s;
            if (start == fields.end() || end == fields.end() || name == fields.end() ||
                start->second->QueryIntText(&s.start) != tinyxml2::XML_SUCCESS ||
                end->second->QueryIntText(&s.end) != tinyxml2::XML_SUCCESS) {
                return fail(error, path + ": " + packKey + "/" + subKey +
                                       " lacks an integer start or end, or a name");
            }
            // An empty <string/> has no text and gives an empty name rather than an error; whether
            // the name is acceptable is judged later by the checks.
            s.name = name->second->GetText() != nullptr ? name->second->GetText() : "";
            pack->subPacks.push_back(s);
        }
    }
    return true;
}

// Owns one connection and closes it on destruction, so every early return in the callers closes
// the file; SQLite rolls back a transaction still open at that point.
class Database {
public:
    ~Database()
    {
        if (db_ != nullptr) {
            sqlite3_close(db_);
        }
    }
    bool open(const std::string& path, int flags, std::string* error)
    {
        // SQLite normally hands back a handle even when opening fails, so sqlite3_errmsg can still
        // describe the failure and the destructor still closes it.
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            return fail(error, "cannot open " + path + ": " + sqlite3_errmsg(db_));
        }
        return true;
    }
    bool exec(const char* sql, std::string* error)
    {
        char* message = nullptr;
        // sqlite3_exec runs every semicolon-separated statement in sql, which is how the whole
        // schema goes in with one call. The message it allocates is copied into text before being
        // freed.
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string text = message != nullptr ? message : "unknown error";
            sqlite3_free(message);
            return fail(error, std::string("database: ") + text);
        }
        return true;
    }
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// Holds one prepared statement and finalizes it on destruction. A failed prepare leaves the
// pointer null, which ok() reports and sqlite3_finalize accepts.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr); }
    ~Statement() { sqlite3_finalize(statement_); }
    bool ok() const { return statement_ != nullptr; }
    sqlite3_stmt* get() const { return statement_; }

private:
    sqlite3_stmt* statement_ = nullptr;
};

// Inserts one row of pack number, name and puzzle count. sql names the target table, so the same
// code fills packs and daily_packs, whose columns match.
bool insertPack(sqlite3* db, const char* sql, const PackEntry& pack, std::string* error)
{
    Statement s(db, sql);
    if (!s.ok()) {
        return fail(error, std::string("database: ") + sqlite3_errmsg(db));
    }
    sqlite3_bind_int(s.get(), 1, pack.number);
    // SQLITE_TRANSIENT makes SQLite copy the text before the call returns.
    sqlite3_bind_text(s.get(), 2, pack.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(s.get(), 3, static_cast<int>(pack.puzzles.size()));
    if (sqlite3_step(s.get()) != SQLITE_DONE) {
        return fail(error, std::string("database: ") + sqlite3_errmsg(db));
    }
    return true;
}

// Reuses one prepared statement for every puzzle. The puzzle column is the puzzle's index in the
// pack, so stored numbers always run 0, 1, 2, ..., as readPacks demands.
bool insertPuzzles(sqlite3* db, const PackEntry& pack, bool daily, std::string* error)
{
    Statement s(db, daily ? "INSERT INTO daily_puzzles (pack, puzzle, minmove, board, puzzletype)"
                            " VALUES (?, ?, ?, ?, ?)"
                          : "INSERT INTO puzzles (pack, puzzle, minmove, board) VALUES (?, ?, ?, ?)");
    if (!s.ok()) {
        return fail(error, std::string("database: ") + sqlite3_errmsg(db));
    }
    for (size_t i = 0; i < pack.puzzles.size(); ++i) {
        const PuzzleEntry& p = pack.puzzles[i];
        // Only regular boards are converted to block records; daily boards go in as board strings,
        // and readPacks undoes exactly this split.
        const std::string board = daily ? p.board : boardStringToBlockRecords(p.board);
        // Resetting lets the same statement run again after the previous step finished; every
        // parameter is bound anew below.
        sqlite3_reset(s.get());
        sqlite3_bind_int(s.get(), 1, pack.number);
        sqlite3_bind_int(s.get(), 2, static_cast<int>(i));
        sqlite3_bind_int(s.get(), 3, p.moves);
        sqlite3_bind_text(s.get(), 4, board.c_str(), -1, SQLITE_TRANSIENT);
        if (daily) {
            sqlite3_bind_int(s.get(), 5, p.type);
        }
        if (sqlite3_step(s.get()) != SQLITE_DONE) {
            return fail(error, std::string("database: ") + sqlite3_errmsg(db));
        }
    }
    return true;
}

// One byte per puzzle in puzzle order: moves 6, 9, 12 give bytes 0x06, 0x09, 0x0C. A count above
// 255 keeps only its low eight bits, and the checks compare these bytes with minmove.
std::string minMoveBytes(const PackEntry& pack)
{
    std::string bytes;
    for (const PuzzleEntry& p : pack.puzzles) {
        bytes.push_back(static_cast<char>(static_cast<unsigned char>(p.moves)));
    }
    return bytes;
}

// Fills each pack, whose number the caller has set, from its pack row and its puzzle rows; both
// statements are prepared once and reset for each pack.
bool readPacks(sqlite3* db, bool daily, std::vector<PackEntry*> packs, std::string* error)
{
    Statement packRow(db, daily ? "SELECT name,puzzles FROM daily_packs WHERE pack=?"
                                : "SELECT name,puzzles FROM packs WHERE pack=?");
    Statement puzzleRows(db, daily ? "SELECT puzzle,minmove,board,puzzletype FROM daily_puzzles"
                                     " WHERE pack=? ORDER BY puzzle"
                                   : "SELECT puzzle,minmove,board FROM puzzles WHERE pack=?"
                                     " ORDER BY puzzle");
    if (!packRow.ok() || !puzzleRows.ok()) {
        return fail(error, std::string("database: ") + sqlite3_errmsg(db));
    }
    for (PackEntry* pack : packs) {
        sqlite3_reset(packRow.get());
        sqlite3_bind_int(packRow.get(), 1, pack->number);
        // A pack without a row is an error, and this holds for the daily pack too.
        if (sqlite3_step(packRow.get()) != SQLITE_ROW) {
            return fail(error, std::string(daily ? "daily pack " : "pack ") +
                                   std::to_string(pack->number) + " is missing");
        }
        const unsigned char* name = sqlite3_column_text(packRow.get(), 0);
        pack->name = name != nullptr ? reinterpret_cast<const char*>(name) : "";
        const int count = sqlite3_column_int(packRow.get(), 1);
        sqlite3_reset(puzzleRows.get());
        sqlite3_bind_int(puzzleRows.get(), 1, pack->number);
        int expected = 0;
        while (sqlite3_step(puzzleRows.get()) == SQLITE_ROW) {
            // Rows arrive ordered by puzzle, so a gap or a duplicate shows as a mismatch with the
            // running count: numbers 0, 1, 3 fail at 2.
            if (sqlite3_column_int(puzzleRows.get(), 0) != expected) {
                return fail(error, "pack " + std::to_string(pack->number) +
                                       ": puzzles are not numbered 0, 1, 2, ... (at " +
                                       std::to_string(expected) + ")");
            }
            ++expected;
            PuzzleEntry p;
            p.moves = sqlite3_column_int(puzzleRows.get(), 1);
            const unsigned char* board = sqlite3_column_text(puzzleRows.get(), 2);
            // stored keeps the raw text so the checks can test it. board gets the decoded form for
            // regular packs and the same text for daily ones.
            p.stored = board != nullptr ? reinterpret_cast<const char*>(board) : "";
            if (daily) {
                p.type = sqlite3_column_int(puzzleRows.get(), 3);
                p.board = p.stored;
            } else {
                p.board = blocksToBoardString(readBlockRecords(p.stored));
            }
            pack->puzzles.push_back(p);
        }
        // The count declared in the pack row must equal the rows found: a row saying 40 over 39
        // puzzles fails.
        if (expected != count) {
            return fail(error, "pack " + std::to_string(pack->number) + " says " +
                                   std::to_string(count) + " puzzles but has " +
                                   std::to_string(expected));
        }
    }
    return true;
}

}  // namespace

// The folder must already exist. The function returns at the first failed step, which may leave
// some files already written.
bool writeCollection(const Collection& collection, const std::string& folder, std::string* error)
{
    const std::string dbPath = join(folder, kDatabaseName);
    // Deleting first gives an empty database, since the schema's CREATE TABLE statements would
    // fail on tables left from an earlier run.
    std::remove(dbPath.c_str());
    {
        Database db;
        // The schema runs before BEGIN, and all inserts share the one transaction, so rows are
        // kept only when COMMIT succeeds. The database closes at the end of this scope, before the
        // other files are written.
        if (!db.open(dbPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error) ||
            !db.exec(kSchema, error) || !db.exec("BEGIN", error)) {
            return false;
        }
        for (const PackEntry& pack : collection.packs) {
            if (!insertPack(db.handle(), "INSERT INTO packs (pack, name, puzzles) VALUES (?, ?, ?)",
                            pack, error) ||
                !insertPuzzles(db.handle(), pack, false, error)) {
                return false;
            }
        }
        // An empty daily pack writes no daily rows and, further down, no daily files; the daily
        // tables still exist from the schema.
        if (!collection.daily.puzzles.empty() &&
            (!insertPack(db.handle(),
                         "INSERT INTO daily_packs (pack, name, puzzles) VALUES (?, ?, ?)",
                         collection.daily, error) ||
             !insertPuzzles(db.handle(), collection.daily, true, error))) {
            return false;
        }
        if (!db.exec("COMMIT", error)) {
            return false;
        }
    }
    // regular collects pointers for the sub-pack plist while the min-move files are written.
    std::vector<const PackEntry*> regular;
    for (const PackEntry& pack : collection.packs) {
        regular.push_back(&pack);
        if (!writeFile(join(folder, minMovesName(pack.number, false)), minMoveBytes(pack),
                       error)) {
            return false;
        }
    }
    if (!writeFile(join(folder, kSubPacksName), subPacksPlist(regular), error)) {
        return false;
    }
    if (collection.daily.puzzles.empty()) {
        return true;
    }
    // The daily byte file is named by the daily pack's number, and the daily plist holds only that
    // one pack.
    return writeFile(join(folder, minMovesName(collection.daily.number, true)),
                     minMoveBytes(collection.daily), error) &&
           writeFile(join(folder, kDailySubPacksName), subPacksPlist({&collection.daily}), error);
}

// Builds everything in a local Collection and moves it into *collection only after all reads
// succeed, so a failure leaves the caller's collection as it was.
bool readCollection(const std::string& folder, Collection* collection, std::string* error)
{
    Collection read;
    // Regular packs are numbered by their index 0 .. kRegularPacks - 1 and the daily pack is
    // number 0. These numbers select the rows, byte files and plist keys read below.
    read.packs.resize(collection::kRegularPacks);
    std::vector<PackEntry*> regular;
    for (int p = 0; p < collection::kRegularPacks; ++p) {
        read.packs[p].number = p;
        regular.push_back(&read.packs[p]);
    }
    read.daily.number = 0;
    {
        Database db;
        if (!db.open(join(folder, kDatabaseName), SQLITE_OPEN_READONLY, error) ||
            !readPacks(db.handle(), false, regular, error) ||
            !readPacks(db.handle(), true, {&read.daily}, error)) {
            return false;
        }
        // Both puzzle tables need a unique index on exactly (pack, puzzle).
        Statement indexes(db.handle(),
                          "SELECT il.name FROM sqlite_master m, pragma_index_list(m.name) il"
                          " WHERE m.type='table' AND m.name=? AND il.\"unique\"=1");
        // For each table, every unique index is listed and its columns are joined in index order,
        // each followed by a comma. Only "pack,puzzle," counts, so an index on (pack) or on
        // (puzzle, pack) does not. The break counts each table at most once, so found reaches 2
        // only when both tables qualify.
        int found = 0;
        for (const char* table : {"puzzles", "daily_puzzles"}) {
            sqlite3_reset(indexes.get());
            sqlite3_bind_text(indexes.get(), 1, table, -1, SQLITE_STATIC);
            while (indexes.ok() && sqlite3_step(indexes.get()) == SQLITE_ROW) {
                const std::string index =
                    reinterpret_cast<const char*>(sqlite3_column_text(indexes.get(), 0));
                Statement columns(db.handle(), "SELECT name FROM pragma_index_info(?) ORDER BY seqno");
                sqlite3_bind_text(columns.get(), 1, index.c_str(), -1, SQLITE_TRANSIENT);
                std::string names;
                while (columns.ok() && sqlite3_step(columns.get()) == SQLITE_ROW) {
                    names += reinterpret_cast<const char*>(sqlite3_column_text(columns.get(), 0));
                    names += ",";
                }
                if (names == "pack,puzzle,") {
                    ++found;
                    break;
                }
            }
        }
        // A missing index is not a read error; it is recorded so that verifyCollection can report
        // it.
        read.uniqueIndexes = found == 2;
    }
    // The bytes are kept raw; checkPack compares them with the minmove values.
    for (PackEntry* pack : regular) {
        const std::string path = join(folder, minMovesName(pack->number, false));
        if (!readFile(path, &pack->minMoveBytes)) {
            return fail(error, "cannot read " + path);
        }
    }
    // The daily byte file is always read under number 0, the number given to the daily pack above.
    const std::string dailyPath = join(folder, minMovesName(0, true));
    if (!readFile(dailyPath, &read.daily.minMoveBytes)) {
        return fail(error, "cannot read " + dailyPath);
    }
    if (!readSubPacks(join(folder, kSubPacksName), regular, error) ||
        !readSubPacks(join(folder, kDailySubPacksName), {&read.daily}, error)) {
        return false;
    }
    *collection = std::move(read);
    return true;
}

}  // namespace puzzlefiles
