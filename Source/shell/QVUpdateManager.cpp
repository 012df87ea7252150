#include "QVUpdateManager.h"

QVUpdateManager::QVUpdateManager(juce::ApplicationProperties* s) : settings(s) {}

void QVUpdateManager::checkForUpdates(const juce::URL&) {}
