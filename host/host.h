// The host API: the only way the framework reaches the operating system.
// Plain functions; each area has its own header.
#pragma once
#include "host/host_files.h"
#include "host/host_system.h"
#include "host/host_time.h"
#include "host/host_desktop.h"
#include "host/host_display.h"
#include "host/host_image.h"
#include "host/host_instance.h"
#include "host/host_sound.h"
#include "host/host_text.h"
#include "host/host_clipboard.h"
