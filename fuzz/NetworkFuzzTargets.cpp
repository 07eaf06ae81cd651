// libFuzzer entries for the readers of what servers and the network's files say: the cookie
// file, Set-Cookie lines, the parts of an HTTP answer the engine reads itself, the validator
// file kept beside a partial download, the remote configuration's override, the theme list it
// may give and the time service's answer. The build picks one with
// PARVOLUX_FUZZ_<NAME>.

#include "engine/foundation/Log.h"
#include "engine/network/CookieStore.h"
#include "engine/network/HttpAnswerParts.h"

#if defined(PARVOLUX_FUZZ_REMOTE_CONFIG_OVERRIDE)
#include "engine/platform/PropertyList.h"
#include "game/services/CrossPromotionManager.h"
#endif
#if defined(PARVOLUX_FUZZ_INTERNET_TIME)
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "game/services/InternetTime.h"
#endif

#if defined(PARVOLUX_FUZZ_THEME_LIST)
#include "engine/foundation/AutoreleasePool.h"
#include "engine/foundation/PoolManager.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/linux/SimulatedDevice.h"
#include "game/data/ThemesManager.h"
#endif
#if defined(PARVOLUX_FUZZ_DOWNLOAD_VALIDATOR) || defined(PARVOLUX_FUZZ_THEME_LIST)
#include <unistd.h>

#include <cstdio>
#endif

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using engine::network::CookieEntry;
using engine::network::CookieStore;

namespace {

constexpr int64_t kNow = 1700000000;

// The input's lines, "\n" or "\r\n" ended.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? end : end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

// Where the answers come from: hosts of every kind a cookie meets.
const char* const kUrls[] = {
    "http://example.org/",
    "https://www.example.co.uk/shop/cart",
    "http://127.0.0.1:8080/a/b",
    "https://someone.github.io/",
    "http://[::1]/x",
    "https://github.io/",
    "http://localhost/",
};

// What a store holds must go only where it belongs: never to a host its domain does not match.
void checkStore(const CookieStore& store)
{
    for (const CookieEntry& entry : store.entries()) {
        if (entry.domain.empty() || entry.name.empty()) {
            std::abort();
        }
    }
    for (const char* url : kUrls) {
        const std::string header = store.cookieHeaderForUrl(url, kNow);
        if (header.find('\n') != std::string::npos || header.find('\r') != std::string::npos) {
            std::abort();  // a cookie must not split the request's header
        }
    }
}

}  // namespace

#if defined(PARVOLUX_FUZZ_DOWNLOAD_VALIDATOR)
namespace {
std::string validatorPath;
}  // namespace
#endif

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::setLogEcho(engine::LogEcho::kProblems);
#if defined(PARVOLUX_FUZZ_DOWNLOAD_VALIDATOR)
    // The file the downloader keeps beside a partial download, written afresh for each input.
    const char* folder = std::getenv("TMPDIR");
    char path[4096];
    std::snprintf(path, sizeof path, "%s/parvolux-fuzz-validator-XXXXXX",
                  folder != nullptr && *folder != '\0' ? folder : "/tmp");
    const int fd = mkstemp(path);
    if (fd < 0) {
        std::abort();
    }
    close(fd);
    validatorPath = path;
    std::atexit([] { std::remove(validatorPath.c_str()); });
#elif defined(PARVOLUX_FUZZ_THEME_LIST)
    // The tests' bundle of three themes (and a fourth the list names but the bundle lacks), its
    // remote defaults ordering them; the player's folders in a scratch folder of their own.
    const char* folder = std::getenv("TMPDIR");
    char path[4096];
    std::snprintf(path, sizeof path, "%s/parvolux-fuzz-themes-XXXXXX",
                  folder != nullptr && *folder != '\0' ? folder : "/tmp");
    if (mkdtemp(path) == nullptr) {
        std::abort();
    }
    static std::string dataFolder = path;  // left empty: the themes are only read
    std::atexit([] { rmdir(dataFolder.c_str()); });
    engine::LaunchOptions options;
    options.bundle = PARVOLUX_THEME_FIXTURES;
    options.dataDir = path;
    engine::SimulatedDevice::setOptions(options);
    engine::FileUtils::getInstance()->setSearchPaths({PARVOLUX_THEME_FIXTURES});
    if (ThemesManager::getInstance() == nullptr) {
        std::abort();
    }
#endif
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
#if defined(PARVOLUX_FUZZ_COOKIE_FILE)
    // The file's text, as a store reads it back.
    CookieStore store("unused");
    for (const CookieEntry& entry : CookieStore::parseCookieFile(text, kNow)) {
        store.storeCookie(entry);
    }
    if (store.entries().size() > CookieStore::kMaxEntries) {
        std::abort();
    }
    checkStore(store);
#elif defined(PARVOLUX_FUZZ_SET_COOKIE)
    // Each line a Set-Cookie value, from an address the first byte picks.
    const char* url = kUrls[size > 0 ? data[0] % (sizeof kUrls / sizeof kUrls[0]) : 0];
    CookieStore store("unused");
    for (const std::string& line : linesOf(size > 0 ? text.substr(1) : text)) {
        CookieEntry entry;
        if (CookieStore::parseSetCookie(line, url, kNow, entry)) {
            store.storeCookie(entry);
        }
        int64_t when = 0;
        CookieStore::parseCookieDate(line, &when);
    }
    checkStore(store);
#elif defined(PARVOLUX_FUZZ_HTTP_ANSWER)
    // Each line a status line, a header field, a Content-Range value or a length.
    for (const std::string& line : linesOf(text)) {
        int code = 0;
        std::string reason;
        if (engine::network::parseStatusLine(line, &code, &reason) && (code < 0 || code > 999)) {
            std::abort();
        }
        std::string name;
        std::string value;
        engine::network::parseHeaderField(line, &name, &value);
        engine::network::ContentRange range;
        if (engine::network::parseContentRange(line, &range) &&
            (range.first > range.last || (range.total >= 0 && range.last >= range.total))) {
            std::abort();
        }
        int64_t length = 0;
        if (engine::network::parseDecimal(line, engine::network::kMaxAnswerLength, &length) &&
            (length < 0 || length > engine::network::kMaxAnswerLength)) {
            std::abort();
        }
    }
#elif defined(PARVOLUX_FUZZ_DOWNLOAD_VALIDATOR)
    // The validator file as a resume reads it: the whole file, when it can be sent as a header
    // value, or nothing.
    std::FILE* file = std::fopen(validatorPath.c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size)) {
        std::abort();
    }
    std::fclose(file);
    const std::string validator = engine::network::readValidator(validatorPath);
    if (validator != (engine::network::isUsableValidator(text) ? text : std::string())) {
        std::abort();
    }
    if (validator.size() > engine::network::kMaxValidatorBytes ||
        validator.find_first_of("\r\n") != std::string::npos) {
        std::abort();  // it must not split the request's header
    }
#elif defined(PARVOLUX_FUZZ_THEME_LIST)
    // The override's "THEMES" text as the themes menu's manager takes it: the themes offered are
    // the bundle's, in the text's order, and never none.
    ThemesManager* themes = ThemesManager::getInstance();
    std::vector<engine::__Dictionary*> before;
    for (size_t i = 0; i < themes->getThemeCount(); ++i) {
        before.push_back(themes->getThemeAtIndex(static_cast<long>(i)));
    }
    themes->callbackGetDataForKey(ThemesManager::kRemoteThemesKey, text);
    if (themes->getThemeCount() == 0 || themes->getCurrentThemeIndex() < 0 ||
        static_cast<size_t>(themes->getCurrentThemeIndex()) >= themes->getThemeCount()) {
        std::abort();
    }
    bool changed = themes->getThemeCount() != before.size();
    for (size_t i = 0; i < themes->getThemeCount(); ++i) {
        engine::__Dictionary* theme = themes->getThemeAtIndex(static_cast<long>(i));
        if (theme == nullptr || ThemesManager::themeNameOf(theme).empty()) {
            std::abort();
        }
        changed = changed || i >= before.size() || theme != before[i];
    }
    // A text that names no theme the bundle has keeps the list.
    bool namesOne = false;
    for (const char* name : {"wood", "classic", "bright"}) {
        size_t start = 0;
        while (!namesOne && start <= text.size()) {
            const size_t comma = std::min(text.find(',', start), text.size());
            std::string part = text.substr(start, comma - start);
            for (char& c : part) {
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            namesOne = part == name;
            start = comma + 1;
        }
    }
    if (changed && !namesOne) {
        std::abort();
    }
    // The next input starts from the bundle's list again.
    if (changed) {
        ThemesManager::destroyInstance();
        if (ThemesManager::getInstance() == nullptr) {
            std::abort();
        }
    }
    // What a frame's end lets go of: the theme files read again.
    engine::PoolManager::getInstance()->getCurrentPool()->clear();
#elif defined(PARVOLUX_FUZZ_REMOTE_CONFIG_OVERRIDE)
    // The override file: a property list whose values reach the delegates as text.
    engine::Value root;
    if (engine::plist::parse(data, size, &root) && root.getType() == engine::Value::Type::MAP) {
        for (const auto& entry : root.asValueMap()) {
            CrossPromotionManager::getInstance()->callbackGetDataForKey(
                CrossPromotionManager::kWeightsKey, entry.second.asString());
            CrossPromotionManager::getInstance()->callbackGetDataForKey(entry.first,
                                                                        entry.second.asString());
        }
    }
    // And the text itself as a remote value.
    CrossPromotionManager::getInstance()->parseWeights(text);
#elif defined(PARVOLUX_FUZZ_INTERNET_TIME)
    // The time service's answer, as the HTTP client hands it over.
    InternetTime* time = InternetTime::getInstance();
    auto* request = new engine::network::HttpRequest();
    auto* response = new engine::network::HttpResponse(request);
    request->release();
    response->setResponseCode(200);
    response->setSucceed(true);
    response->setResponseData(std::vector<char>(text.begin(), text.end()));
    time->onHttpResponse(nullptr, response);
    response->release();
    time->getCurrentTime();
    InternetTime::destroyInstance();
#endif
    return 0;
}
