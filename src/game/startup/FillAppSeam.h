#pragma once

struct AppSeam;

// Hands the rooms below the shell what they ask of the application, its scenes and its screens. The start-up's
// wiring calls it.
void fillAppSeam(AppSeam& seam);
