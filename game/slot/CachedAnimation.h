#pragma once

// A frame animation of the table, cached by name from a sheet's frames.
struct CachedAnimation {
    const char* sheet;
    const char* name;
    const char* pattern;  // frame names, "%d" from 0
    int frames;
    float delay;          // seconds per frame

    // Caches the animation from the frames already loaded; nothing when none is.
    void build() const;
    // Loads the sheet and caches the animation, only when its first frame is not loaded yet.
    void addOnce() const;
};
