#pragma once

#include <functional>

// The platform services the play screens call (statistics storage, the reminder switch),
// reached in one place.
namespace playservices {

// Loads the cloud statistics (once per run; later calls do nothing).
void loadStatistics();
// Saves the statistics to cloud storage; the callback, when given, hears the error code.
void saveStatistics(const std::function<void(int)>& done = nullptr);
bool notificationsEnabled();
void setNotificationsEnabled(bool on);

}  // namespace playservices
