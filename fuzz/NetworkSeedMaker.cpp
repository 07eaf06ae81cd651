// Writes the seed corpus of the network readers' fuzz targets: a cookie file as the engine's
// cookie store writes it, and the lines, answers and files the network tests send.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/network/CookieStore.h"

int main(int argc, char** argv)
{
    // Exactly one argument, the output folder, is taken; anything else prints the usage line and
    // exits with 2.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const std::filesystem::path out(argv[1]);
    std::filesystem::create_directories(out / "cookie_file");
    // The store is bound to the seed file's path, so the saveToFile call below writes the cookie
    // target's only seed there.
    engine::network::CookieStore store((out / "cookie_file" / "seed-0").string());
    engine::network::CookieEntry entry;
    const char* const lines[] = {
        "session=abc; Path=/",
        "id=42; Domain=.example.org; Path=/app; Secure; Max-Age=60",
        "a=b; Expires=Wed, 21 Oct 2015 07:28:00 GMT; HttpOnly",
    };
    // Each line is read as a Set-Cookie answer from the same https URL at time 1700000000; a line
    // the parser refuses is not stored.
    for (const char* line : lines) {
        if (engine::network::CookieStore::parseSetCookie(line, "https://www.example.org/x/y",
                                                         1700000000, entry)) {
            store.storeCookie(entry);
        }
    }
    // The entry, as the loop left it, is stored once more with an IP-address domain and HttpOnly
    // set, so the saved file also holds a cookie of that kind.
    entry.domain = "127.0.0.1";
    entry.httpOnly = true;
    store.storeCookie(entry);
    store.saveToFile();

    // One folder per target and one file per string; the set_cookie seeds start with a single byte
    // ahead of their newline-separated lines, built with std::string's length constructor so a
    // zero byte is kept.
    const std::map<std::string, std::vector<std::string>> seeds = {
        {"set_cookie",
         {std::string("\x00", 1) + lines[0] + "\n" + lines[1],
          std::string("\x01", 1) + lines[2] + "\nx=1; Domain=co.uk\ny=2; Max-Age=-1",
          "\x05z=3; Expires=Sun Nov  6 08:49:37 1994; Path=/docs"}},
        {"http_answer",
         {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nETag: \"v1\"\r\n",
          "HTTP/2 206\r\nbytes 400-999/1000\r\nContent-Range: bytes 0-0/*\r\n1000\r\n"}},
        {"theme_list", {"Wood,Classic", "BRIGHT,,wood,Marble", "Marble"}},
        {"download_validator",
         {"\"v1\"", "\"5f3a-1b2c9d\"", "Wed, 21 Oct 2015 07:28:00 GMT"}},
        {"remote_config_override",
         {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
          "<key>HINT_BONUS</key><string>true</string><key>CROSSPROMOTION_ADS_WEIGHT</key>"
          "<string>{\"SBK\": 2, \"TW\": 1.5, \"PB\": 3}</string><key>CROSSPROMOTION_SHOW</key>"
          "<string>1</string><key>THEMES</key><string>Wood,Ice</string></dict></plist>\n"}},
        {"internet_time",
         {"1700000000\n", " 1700000000 ", "<now time=\"1700000000000000\"/>", "-42"}},
    };
    for (const auto& [target, inputs] : seeds) {
        const std::filesystem::path folder = out / target;
        std::filesystem::create_directories(folder);
        for (size_t i = 0; i < inputs.size(); ++i) {
            std::ofstream(folder / ("seed-" + std::to_string(i)), std::ios::binary) << inputs[i];
        }
    }
    return 0;
}
