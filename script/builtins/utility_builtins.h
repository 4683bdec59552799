// Small services of scripts (utility_builtins.cpp): BaseName, Gestalt, WaitMilliseconds,
// SetSidebarColour, ParamsFromArray and Clicks, registered from data/intrinsics/utility.tsv.
// SetSidebarColour sets the sidebar colours of documents/sidebar_colours.h. Clicks answers the
// script application's last click count, which the window framework records. Main thread.
#pragma once
