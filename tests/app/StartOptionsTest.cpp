// The reader's command line, parsed as the library receives it.

#include "library/app/StartOptions.h"

#include <gtest/gtest.h>

using app::parseStartOptions;

TEST(StartOptions, NumbersAndProducts)
{
    // Each case pairs a command line with the four fields it should set; -1 and empty strings are
    // what a field holds when its option is missing or its value is not taken.
    struct Case {
        const char16_t* line;
        int32_t topic;
        int32_t entry;
        std::u16string requested;
        std::u16string switchTo;
    } cases[] = {
        {u"", -1, -1, u"", u""},
        {u"-z K2Reader -f 12", 12, -1, u"", u""},
        {u"-idx 40 -idx -1", -1, -1, u"", u""},
        {u"-idx 5", -1, 5, u"", u""},
        {u"-p Other -r Third", -1, -1, u"Other", u"Third"},
        // -SPLASH_DELAY takes its number; the next token is an option again.
        {u"-SPLASH_DELAY 5 -f 9", 9, -1, u"", u""},
        {u"-SPLASH_DELAY -f 9", -1, -1, u"", u""},
        // Option names compare exactly and case-sensitively; other tokens are skipped.
        {u"-P Other -F -f 3 stray", -1, -1, u"", u""},
        // Tokens split at single spaces: a double space makes an empty token.
        {u"-f  4", 0, -1, u"", u""},
        {u"-f", -1, -1, u"", u""},
    };
    // The last of two equal options wins ("-idx 40 -idx -1" leaves -1). An option takes the next
    // token even when that token is empty or another option: "-f  4" gives topic 0, and in
    // "-SPLASH_DELAY -f 9" the -f is consumed as the delay, so 9 is a stray token.
    for (const auto& c : cases) {
        auto options = parseStartOptions(c.line);
        SCOPED_TRACE(std::string(c.line, c.line + std::char_traits<char16_t>::length(c.line)));
        EXPECT_EQ(options.startTopic, c.topic);
        EXPECT_EQ(options.startIndexEntry, c.entry);
        EXPECT_EQ(options.requestedProduct, c.requested);
        EXPECT_EQ(options.switchToProduct, c.switchTo);
    }
}

TEST(StartOptions, QuotedValuesAreTakenWhole)
{
    // A quoted value is taken whole, spaces included, without its quotes; listHeader is compared
    // with a narrow string, displayName with a UTF-16 one.
    auto options = parseStartOptions(u"-D \"Drug Guide Plus\" -d \"Pick one\" -s");
    ASSERT_TRUE(options.displayName);
    EXPECT_EQ(*options.displayName, u"Drug Guide Plus");
    EXPECT_EQ(options.listHeader, "Pick one");
    EXPECT_TRUE(options.noSplash);

    EXPECT_EQ(parseStartOptions(u"-D Plain -s").displayName, u"Plain");
    // An empty quoted value gives a present but empty name, and the -s after it is still parsed as
    // a flag.
    EXPECT_EQ(parseStartOptions(u"-D \"\" -s").displayName, u"");
    EXPECT_TRUE(parseStartOptions(u"-D \"\" -s").noSplash);
    EXPECT_EQ(parseStartOptions(u"-D \"Ménière\"").displayName, u"Ménière");
}

TEST(StartOptions, TypeIdentifierNeedsExactlyFourCharacters)
{
    // Only a value of exactly four characters is kept; three, five or none leave typeIdentifier
    // empty.
    EXPECT_EQ(parseStartOptions(u"-F K2KP").typeIdentifier, "K2KP");
    for (auto line : {u"-F K2K", u"-F K2KPX", u"-F"})
        EXPECT_EQ(parseStartOptions(line).typeIdentifier, "");
}

TEST(StartOptions, FlagsAndTheirOrder)
{
    auto options = parseStartOptions(u"-zentopanel -nomono -alertsviewer -synclaunch -0 -t -NOOTA "
                                     u"-m -CalendarApp -ZOROVEREVUZ -H");
    EXPECT_TRUE(options.panelMode && options.noMonograph && options.alertsViewer &&
                options.syncLaunch && options.showPageItself && options.contentsFirst &&
                options.updateDisabled && options.guideMode && options.dailyTopic &&
                options.customForms && options.compatibilityChecker);
    // -zentopanel and -nopanel act on the same field, so whichever comes last decides panelMode.
    EXPECT_FALSE(parseStartOptions(u"-zentopanel -nopanel").panelMode);
    EXPECT_TRUE(parseStartOptions(u"-nopanel -zentopanel").panelMode);
}
