/*
 * Once the view loads, copies each listed save file into the app-group folder, passing the full
 * edition's name.
 */
#include "game/app/RootViewController.h"

#include "game/data/AppGroupCopy.h"

void RootViewController::viewDidLoad()
{
    for (const char* file : AppGroupCopy::kFiles) {
        rewriteSaveFile(file);
    }
}

bool RootViewController::rewriteSaveFile(const char* fileName)
{
    return AppGroupCopy::rewriteSaveFile(fileName, AppGroupCopy::kFullEditionName);
}
