#pragma once

#include <stop_token>

#include "faces/catalogue.h"

namespace zolvane::cli {

// What every command is told besides its own settings.
struct Session {
    faces::Language lang = faces::Language::english;
    bool json = false;     // one JSON document on standard output, nothing else there
    bool quiet = false;    // no progress line, and no plan lines before a run
    bool yes = false;      // the question answered yes
    std::stop_token stop;  // asked for by Ctrl-C
};

}  // namespace zolvane::cli
