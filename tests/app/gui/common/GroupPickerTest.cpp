/*
 * Tests GroupPicker, a control whose tool button fills it and carries a drop-down menu of
 * catalogue groups. Each time the menu is about to show, it is refilled from a group source
 * callback. Entries are trimmed, listed once each, and the default group is left out in any letter
 * case. Picking an entry emits click with that name, leaves gruppo as it was, and the menu is
 * emptied once events run. Gruppo is also a Qt property with a change signal, and disabling the
 * control disables its button.
 */
#include "common/GroupPicker.h"

#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace QuorvaneGui;

namespace {

// Reads each action's data rather than its visible text, so the assertions check the value that a
// pick reports.
QStringList menuTexts(const GroupPicker& picker) {
    QStringList texts;
    for (QAction* a : picker.menu()->actions())
        texts << a->data().toString();
    return texts;
}

} // namespace

TEST(GroupPicker, IsTheDropDownButtonOfTheDialogs) {
    GroupPicker picker;
    EXPECT_EQ(picker.objectName(), QStringLiteral("UserControl_Gruppi"));
    EXPECT_EQ(picker.button()->objectName(), QStringLiteral("CommandShow_Gruppi"));
    EXPECT_TRUE(picker.button()->text().isEmpty());
    EXPECT_EQ(picker.button()->menu(), picker.menu());
    // Show runs the layout, so the button's geometry can be compared with the control's rect
    // afterwards.
    picker.resize(120, 60);
    picker.show();
    EXPECT_EQ(picker.button()->geometry(), picker.rect()); // the button fills the control
}

TEST(GroupPicker, ACatalogueWithoutGroupsShowsAnEmptyMenu) {
    GroupPicker picker;
    picker.setGroupSource([] { return QStringList(); });
    picker.fillMenu();
    EXPECT_TRUE(picker.menu()->actions().isEmpty());
}

TEST(GroupPicker, ListsTrimmedGroupsWithoutTheDefaultGroup) {
    GroupPicker picker;
    int asked = 0;
    picker.setGroupSource([&asked] {
        ++asked;
        // Trace: "  Games " becomes "Games". Both spellings of "**not yet grouped**" are dropped
        // whatever their case. "**not yet grouped** 2" stays because it is not exactly the default
        // group.
        return QStringList{"  Games ",    "**not yet grouped**",  "Music", "**NOT YET GROUPED**",
                           "Rock & Roll", "**not yet grouped** 2"};
    });
    picker.fillMenu();
    EXPECT_EQ(menuTexts(picker),
              (QStringList{"Games", "Music", "Rock & Roll", "**not yet grouped** 2"}));
    // Opening again asks the catalogue again and lists each group once.
    picker.fillMenu();
    // Each fillMenu call asks the source again, so its result is never cached.
    EXPECT_EQ(asked, 2);
    // Still four after the second fill, so refilling replaces the entries instead of appending to
    // them.
    EXPECT_EQ(menuTexts(picker).size(), 4);
}

TEST(GroupPicker, OpeningTheMenuFillsIt) {
    GroupPicker picker;
    picker.setGroupSource([] { return QStringList{"Backup"}; });
    // Emitting aboutToShow directly does what opening the menu would, without a visible popup.
    emit picker.menu()->aboutToShow();
    EXPECT_EQ(menuTexts(picker), QStringList{"Backup"});
}

TEST(GroupPicker, APickedGroupIsReportedWithoutChangingGruppo) {
    GroupPicker picker;
    picker.setGruppo(QStringLiteral("Old"));
    picker.setGroupSource([] { return QStringList{" Games ", "Rock & Roll"}; });
    picker.fillMenu();
    QSignalSpy clicked(&picker, &GroupPicker::click);
    // Index 1 is "Rock & Roll"; the ampersand must reach the signal unchanged.
    picker.menu()->actions().at(1)->trigger();
    ASSERT_EQ(clicked.size(), 1);
    EXPECT_EQ(clicked[0][0].toString(), QStringLiteral("Rock & Roll"));
    EXPECT_EQ(picker.gruppo(), QStringLiteral("Old"));
    // The menu is only empty after the event loop runs, so clearing it is deferred past the
    // trigger.
    QCoreApplication::processEvents();
    EXPECT_TRUE(picker.menu()->actions().isEmpty()); // the menu is emptied after a pick
}

TEST(GroupPicker, GruppoIsAPropertyOfTheControl) {
    GroupPicker picker;
    QSignalSpy changed(&picker, &GroupPicker::gruppoChanged);
    // setProperty returns true only for a declared property, so "Gruppo" must be declared on the
    // class.
    EXPECT_TRUE(picker.setProperty("Gruppo", QStringLiteral("Films")));
    EXPECT_EQ(picker.gruppo(), QStringLiteral("Films"));
    EXPECT_EQ(changed.size(), 1);
    picker.setEnabled(false);
    EXPECT_FALSE(picker.button()->isEnabled());
}
