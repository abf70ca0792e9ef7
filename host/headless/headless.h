// Test controls of the headless host (only test programs include this).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_desktop.h"
#include "host/host_sound.h"

// Number of times the window was asked to come to the front.
int HOST_HeadlessRaiseCount();
// Title and icon size as last set.
std::string HOST_HeadlessTitle();
bool HOST_HeadlessIconSize(int* width, int* height);
// The icon's pixels as last set (0xAARRGGBB, top row first).
const std::vector<uint32_t>& HOST_HeadlessIcon();

// Message boxes shown so far ("caption: text"), and sounds played
// ("wave <bytes>" or "beep <kind>").
const std::vector<std::string>& HOST_HeadlessMessages();
const std::vector<std::string>& HOST_HeadlessSounds();
void HOST_HeadlessClearLogs();

// The desktop: whether it measures in metric units (false until set), what
// opening a document answers (Started until set), and the documents opened so
// far (host paths, in order).
void HOST_HeadlessSetMetric(bool metric);
void HOST_HeadlessSetOpenResult(HostOpen result);
const std::vector<std::string>& HOST_HeadlessOpenedDocuments();

// What HOST_DisplayUsableSize answers (0, 0: unknown, as until set).
void HOST_HeadlessSetUsableSize(int width, int height);

// The next HOST_DisplayOpen fails with this reason (HOST_DisplayOpenError);
// null or empty lets it succeed again.
void HOST_HeadlessFailDisplayOpen(const char* reason);

// Called by HOST_WaitEvent whenever the queue is empty and nothing is due,
// with the time the caller is prepared to wait. The hook may post events or
// move the fake clock; null removes it.
void HOST_HeadlessSetIdleHook(void (*hook)(uint32_t waitMs));

// Host-private: the headless sound functions log through this.
void HeadlessLogSound(const std::string& s);
