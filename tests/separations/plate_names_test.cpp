/*
 * Checks which plate names count as no ink and how an ink's name becomes part of a file name, by
 * comparing both functions' results with literal expectations.
 */
#include <veltrine/separations/ink_settings.hpp>
#include <veltrine/separations/plate_images.hpp>

#include <gtest/gtest.h>

namespace veltrine::separations {
namespace {

TEST(NonInkPlates, TheDefaultListMatchesTechnicalPlatesByWholeWords) {
    const auto names = InkSettings::default_non_ink_names();
    struct Case {
        const char* plate;
        bool non_ink;
    };
    // "Black" ends in "Lack" and "Diesel Red" begins with "Die", so a match on part of a word
    // would fail here. "WHITE", all in capitals, must match as well.
    for (const Case c : {Case{"Varnish", true}, Case{"Spot Varnish", true}, Case{"WHITE", true},
                         Case{"Die Line", true}, Case{"Dieline", true}, Case{"CutContour", true},
                         Case{"Cut", true}, Case{"Lack", true}, Case{"Stanzkontur", true},
                         Case{"Black", false}, Case{"PANTONE 185 C", false}, Case{"Cyan", false},
                         Case{"HKS 43 K", false}, Case{"Diesel Red", false}}) {
        EXPECT_EQ(is_non_ink_plate(c.plate, names), c.non_ink) << c.plate;
    }
}

TEST(NonInkPlates, AProfileListReplacesTheDefaults) {
    EXPECT_TRUE(is_non_ink_plate("Silver Foil", {"foil"}));
    EXPECT_FALSE(is_non_ink_plate("Varnish", {"foil"}));
    // An empty list matches nothing; it does not fall back to the defaults.
    EXPECT_FALSE(is_non_ink_plate("Varnish", {}));
}

TEST(PlateFileNames, KeepTheInkNameReadableAndSafe) {
    EXPECT_EQ(plate_file_name("job", 3, "Cyan"), "job-p3-Cyan.pgm");
    EXPECT_EQ(plate_file_name("job", 1, "PANTONE 185 C"), "job-p1-PANTONE_185_C.pgm");
    // Each dot and slash becomes one underscore, six of them before "etc", so no path separator is
    // left.
    EXPECT_EQ(plate_file_name("job", 1, "../../etc/passwd"), "job-p1-______etc_passwd.pgm");
}

} // namespace
} // namespace veltrine::separations
