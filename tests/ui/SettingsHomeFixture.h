#pragma once

// What the tests of the Forgets and the general settings dialogs and their commands share: a
// fake user "ann" with a desktop and a Forgets folder, and sample Forgets settings.

#include "DialogTestSupport.h"
#include "platform/fake/FakePlatform.h"
#include "settings/SettingsStore.h"

#include <string>

namespace orv::ui {
namespace {

class FakeHome : public ::testing::Test {
protected:
    FakeHome() {
        fake.SetSpecialFolder(SpecialFolder::Home, "/home/ann");
        fake.SetSpecialFolder(SpecialFolder::ConfigHome, "/home/ann/.config");
        fake.SetSpecialFolder(SpecialFolder::DataHome, "/home/ann/.local/share");
        fake.SetSpecialFolder(SpecialFolder::Autostart, "/home/ann/.config/autostart");
        fake.SetSpecialFolder(SpecialFolder::Desktop, "/home/ann/Desktop");
        fake.SetLogonName("ann");
        fake.AddFolder("/home/ann/Desktop");
        fake.AddFolder("/home/ann/forgets");
    }

    std::string SettingsFile() {
        return fake.ReadContent(SettingsStore::DefaultFilePath(fake)).value_or("<none>");
    }

    FakePlatform fake;
    WorkerJob job;
};

[[maybe_unused]] ForgetsSettings Sample() {
    ForgetsSettings f;
    f.enabled = true;
    f.folder = "/home/ann/forgets";
    f.capacityPercent = 60;
    f.retentionOn = true;
    f.periodInDays = false;
    f.retentionPeriod = 6;
    f.intervalChoice = 2;
    f.desktopLink = true;
    f.keepVisible = true;
    f.deleteDirect = true;
    f.favouritesLink = false;
    return f;
}

} // namespace
} // namespace orv::ui
