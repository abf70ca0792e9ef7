// Test controls of the headless host (only test programs include this).
#pragma once
#include <string>
#include <vector>

#include "host/host_sound.h"

// Number of times the window was asked to come to the front.
int HOST_HeadlessRaiseCount();
// Title and icon size as last set.
std::string HOST_HeadlessTitle();
bool HOST_HeadlessIconSize(int* width, int* height);
// Message boxes shown so far ("caption: text"), and sounds played
// ("wave <bytes>" or "beep <kind>").
const std::vector<std::string>& HOST_HeadlessMessages();
const std::vector<std::string>& HOST_HeadlessSounds();
void HOST_HeadlessClearLogs();

// Host-private: the headless sound functions log through this.
void HeadlessLogSound(const std::string& s);
