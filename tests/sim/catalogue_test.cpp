#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Fixture.h"
#include "core/Menu.h"

namespace wl::test {
namespace {

class Catalogue : public SimFixture {
protected:
    std::vector<std::string> names() {
        std::vector<std::string> result;
        for (const menu::InstalledApplication& app : menu().fetchInstalledApplications()) {
            result.push_back(app.name);
        }
        return result;
    }
    std::string folder() const { return desktop.applicationsFolder().string(); }
};

const std::string kCafeComposed = "Caf\u00e9";
const std::string kCafeDecomposed = "Cafe\u0301";

TEST_F(Catalogue, ListsSortsAndNamesEntriesOfTheApplicationsFolder) {
    for (const std::string& entry : std::vector<std::string>{
             "Foo.app", "Foo.APP", "Foo.app.app", ".app", "Zeta.app", "alpha.app", "Alpha.app",
             "Cafi.app", kCafeComposed + ".app", kCafeDecomposed + ".app", "Utilities"}) {
        desktop.addInstalledEntry(entry);
    }
    // Neither a folder without the suffix nor what it holds is listed.
    desktop.addInstalledEntry("Utilities/Inner.app");
    // The test looks at the name only: a plain file counts as well.
    std::ofstream(desktop.applicationsFolder() / "Script.app") << "#!/bin/sh\n";
    launch();

    const std::vector<menu::InstalledApplication> catalogue = menu().fetchInstalledApplications();

    // Composed-form byte order: case-sensitive, "Cafi" before "Café" (whichever way it is
    // spelled); equal names keep their listing order.
    const std::vector<std::string> expected = {
        "",    "Alpha", "Cafi",   kCafeDecomposed, kCafeComposed,
        "Foo", "Foo",   "Script", "Zeta",          "alpha"};
    ASSERT_EQ(catalogue.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(catalogue[i].name, expected[i]) << "at " << i;
        // "Foo.app.app" is asked for under its display name: ".../Foo.app".
        ASSERT_TRUE(catalogue[i].icon);
        EXPECT_EQ(catalogue[i].icon->description(),
                  "icon:" + folder() + "/" + expected[i] + ".app");
    }
}

TEST_F(Catalogue, FolderThatCannotBeListedGivesNoEntries) {
    desktop.addInstalledEntry("Foo.app");
    launch();
    const std::int64_t fooTag = menu::Catalogue::tagForName("Foo");
    ASSERT_EQ(names(), std::vector<std::string>{"Foo"});

    std::filesystem::remove_all(desktop.applicationsFolder());
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(menu().fetchAppNameByTag(fooTag), std::nullopt);

    // A file where the folder should be cannot be listed either.
    std::ofstream(desktop.applicationsFolder()) << "not a folder";
    EXPECT_TRUE(names().empty());
}

TEST_F(Catalogue, EmptyFolderGivesNoEntries) {
    desktop.addInstalledEntry("Utilities");
    launch();
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(menu().fetchAppNameByTag(menu::Catalogue::tagForName("")), std::nullopt);
}

TEST_F(Catalogue, TagsResolveAgainstTheFolderAsItIsNow) {
    for (const std::string& entry :
         std::vector<std::string>{"Alpha.app", "Zeta.app", kCafeDecomposed + ".app"}) {
        desktop.addInstalledEntry(entry);
    }
    launch();

    for (const std::string& name : names()) {
        EXPECT_EQ(menu().fetchAppNameByTag(menu::Catalogue::tagForName(name)), name);
    }
    // Canonically equivalent spellings share a tag; the listed spelling is what comes back.
    EXPECT_EQ(menu::Catalogue::tagForName(kCafeComposed),
              menu::Catalogue::tagForName(kCafeDecomposed));
    EXPECT_EQ(menu().fetchAppNameByTag(menu::Catalogue::tagForName(kCafeComposed)),
              kCafeDecomposed);
    EXPECT_NE(menu::Catalogue::tagForName("Alpha"), menu::Catalogue::tagForName("alpha"));

    desktop.removeInstalledEntry("Zeta.app");
    EXPECT_EQ(menu().fetchAppNameByTag(menu::Catalogue::tagForName("Zeta")), std::nullopt);
    EXPECT_EQ(menu().fetchAppNameByTag(menu::Catalogue::tagForName("Alpha")), "Alpha");
}

}  // namespace
}  // namespace wl::test
