#pragma once

namespace vesk {

// What Qt makes process-wide: the application's names (they choose the data folders), the Brazilian
// Portuguese locale with Qt's own translations, and the application style and palette. The first
// window installs them; later windows share them.
class ProcessSetup
{
public:
    // Installs everything on the first call; later calls do nothing. True on the installing call.
    static bool installOnce();

    // Large blocks (pictures, downloads) get pages of their own that go back to the system when freed.
    // glibc otherwise raises that threshold after the first large block is freed, and later pictures
    // leave gaps in the heap that stay resident for the rest of the run. Called by installOnce().
    static void separateLargeBlocks();

    // Hands the heap pages freed by a large transfer or picture back to the system, once, a second after
    // the last call: glibc keeps the small blocks a transfer was read in (and the gaps between them)
    // resident after they are freed, so a 40 MB download left tens of MB behind for the rest of the run.
    static void returnFreedMemorySoon();
    // Whether freed pages are still to be handed back (the last call's second has not passed).
    static bool returningFreedMemorySoon();

    // Whether Qt's translations of its own texts (qtbase_pt_BR) were loaded.
    static bool qtTranslationsLoaded();

    static constexpr const char *kOrganizationName = "Corvanek";
    static constexpr const char *kApplicationName = "Vesk";
};

} // namespace vesk
