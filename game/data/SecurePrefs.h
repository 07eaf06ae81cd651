#pragma once

#include "engine/foundation/Lasting.h"

#include <string>

class SecureConfig;

// The integer preferences and the hint balance, kept in "prefs.ncfg".
class SecurePrefs {
public:
    // Loads "prefs.ncfg" on first use (a missing file reads as empty).
    static SecurePrefs& getInstance();
    virtual ~SecurePrefs();

    int getInt(const std::string& key) const;
    // Stores the value and saves the file at once.
    void setInt(const std::string& key, int value);

    // Loads the file again from the writable folder (after the folder changed, as tests do).
    void reload();

    static constexpr const char* kFileName = "prefs.ncfg";
    static constexpr const char* kHintBalanceKey = "hints";

private:
    friend class engine::Lasting<SecurePrefs>;
    SecurePrefs();
    SecurePrefs(const SecurePrefs&) = delete;
    SecurePrefs& operator=(const SecurePrefs&) = delete;

    SecureConfig* config_ = nullptr;  // retained
};

// The hint balance ("hints" of the preferences).
int getHintBalance();
// Takes up to n hints from the balance; answers the part the balance could not pay.
int spendHints(int n);
// The hints the player has: the profile's hint points and the balance, held to the int range
// (either may be any number a file holds).
int hintTotal(int hintPoints);
