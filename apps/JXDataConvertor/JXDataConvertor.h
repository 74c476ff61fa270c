// The converter's run: the four import steps in order, each to completion,
// whatever the one before did. Single-threaded.
#pragma once

class AppConfig;

// Runs the steps over the configuration's paths; returns the exit status,
// always 0.
int JXDataConvertorRun(const AppConfig& config);
