/*
 * Tests that InputNormaliser::normalise turns a command-line name into an absolute, standardised
 * path against a given working directory, and that it expands a leading tilde for the current user
 * or for a named user. Each result is compared either with a literal path or with standardise
 * applied to the expected home folder.
 */
#include "InputNormaliser.h"

#include <QDir>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

TEST(InputNormaliserTest, MakesStandardAbsolutePaths)
{
    const QString cwd = QStringLiteral("/home/u/dir");
    // Each pair is the input and the expected result for the working directory "/home/u/dir". An
    // empty name gives the directory itself, and ".." at the root stays at "/", so "../../../../x"
    // gives "/x". A leading dash, and a tilde that is not at the start, stay part of a plain
    // relative name.
    const std::pair<const char*, const char*> cases[] = {
        {"a.jpg", "/home/u/dir/a.jpg"},
        {"../a.jpg", "/home/u/a.jpg"},
        {"./a.jpg", "/home/u/dir/a.jpg"},
        {".", "/home/u/dir"},
        {"..", "/home/u"},
        {"", "/home/u/dir"},
        {"sub/", "/home/u/dir/sub"},
        {"sub//x/./y/../z.jpg", "/home/u/dir/sub/x/z.jpg"},
        {"/abs/path.jpg", "/abs/path.jpg"},
        {"/../../etc", "/etc"},
        {"/", "/"},
        {"../../../../x", "/x"},
        {"-not-an-option.jpg", "/home/u/dir/-not-an-option.jpg"},
        {"dir~/a", "/home/u/dir/dir~/a"},
        {"Straße/ä.jpg", "/home/u/dir/Straße/ä.jpg"},
    };
    // The input is streamed into the failure message, so a failing case names itself.
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(InputNormaliser::normalise(QString::fromUtf8(input), cwd), QString::fromUtf8(expected)) << input;
}

TEST(InputNormaliserTest, ExpandsTildeForOwnAndNamedUsers)
{
    const QString cwd = QStringLiteral("/work");
    const QString home = QDir::homePath();
    // Both sides go through standardise, so the test holds even when the home folder itself
    // contains "..", "." or doubled slashes.
    EXPECT_EQ(InputNormaliser::normalise(QStringLiteral("~/a.jpg"), cwd),
              InputNormaliser::standardise(home + QStringLiteral("/a.jpg")));
    EXPECT_EQ(InputNormaliser::normalise(QStringLiteral("~"), cwd), InputNormaliser::standardise(home));

    // The named-user case takes the real account name and home folder from the password database,
    // because "~name" must expand to pw_dir, while QDir::homePath follows HOME and can differ from
    // it.
    const passwd* me = getpwuid(getuid());
    ASSERT_NE(me, nullptr);
    const QString user = QString::fromLocal8Bit(me->pw_name);
    // The "x/../b.jpg" tail checks that the part after the expanded home is standardised too.
    EXPECT_EQ(InputNormaliser::normalise(QStringLiteral("~") + user + QStringLiteral("/x/../b.jpg"), cwd),
              InputNormaliser::standardise(QString::fromLocal8Bit(me->pw_dir) + QStringLiteral("/b.jpg")));

    // An unknown user stays a relative name.
    EXPECT_EQ(InputNormaliser::normalise(QStringLiteral("~no-such-user-xyz/a.jpg"), cwd),
              QStringLiteral("/work/~no-such-user-xyz/a.jpg"));
}

} // namespace
