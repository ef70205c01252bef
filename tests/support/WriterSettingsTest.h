#pragma once

#include "engine/Settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace testsupport {

// A scratch folder, and the stored choices a test may change (to show that
// cleaning ignores them), restored after each test.
class WriterSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_keys = Settings::shared().cleaningKeyPaths;
        m_profiles = Settings::shared().clearColorProfiles;
    }
    void TearDown() override
    {
        Settings::shared().cleaningKeyPaths = m_keys;
        Settings::shared().clearColorProfiles = m_profiles;
    }

    QTemporaryDir m_dir;

private:
    QStringList m_keys;
    bool m_profiles = false;
};

} // namespace testsupport
