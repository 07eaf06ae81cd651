/*
 * Keeps one retained SecureConfig over "prefs.ncfg" for the whole process and exposes its
 * integers; the hint balance functions build on it. Each setInt saves the whole file at once, so
 * spendHints has written the new balance before it returns.
 */
#include "game/data/SecurePrefs.h"
#include "engine/foundation/Lasting.h"

#include "game/data/SecureConfig.h"
#include "game/data/SettingsText.h"

#include <algorithm>

SecurePrefs& SecurePrefs::getInstance()
{
    static engine::Lasting<SecurePrefs> instance;
    return *instance;
}

SecurePrefs::SecurePrefs()
{
    reload();
}

SecurePrefs::~SecurePrefs()
{
    if (config_ != nullptr) {
        config_->release();
    }
}

void SecurePrefs::reload()
{
    SecureConfig* config = SecureConfig::create();
    if (config == nullptr) {
        return;
    }
    config->retain();
    // The result is ignored: a missing or damaged file just leaves the new map empty.
    config->load(kFileName);
    // The old config is released only after the new one is loaded; if create fails, the old one
    // stays in use.
    if (config_ != nullptr) {
        config_->release();
    }
    config_ = config;
}

int SecurePrefs::getInt(const std::string& key) const
{
    return config_ != nullptr ? config_->getInt(key, 0) : 0;
}

void SecurePrefs::setInt(const std::string& key, int value)
{
    if (config_ == nullptr) {
        return;
    }
    config_->setInt(key, value);
    config_->save();
}

int getHintBalance()
{
    return SecurePrefs::getInstance().getInt(SecurePrefs::kHintBalanceKey);
}

int hintTotal(int hintPoints)
{
    return settingstext::addHeld(hintPoints, getHintBalance());
}

int spendHints(int n)
{
    const int balance = getHintBalance();
    // A balance of zero or less pays nothing. Example: balance 3, n 5 takes 3, stores 0 and
    // answers 2.
    if (balance < 1) {
        return n;
    }
    const int taken = std::min(balance, n);
    SecurePrefs::getInstance().setInt(SecurePrefs::kHintBalanceKey, balance - taken);
    return n - taken;
}
