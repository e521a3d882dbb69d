#pragma once

// What the tests of the Mirror and Twin settings dialogs, their rename and registration
// dialogs and their commands share: a fake user with a few folders, the seams that record the
// questions and answer the folder picker, sample settings and the list's rows as texts.

#include "DialogTestSupport.h"
#include "platform/fake/FakePlatform.h"
#include "settings/SettingsStore.h"
#include "ui/common/DialogSeams.h"
#include "ui/twins/SyncFolderDlg.h"

#include <QKeyEvent>
#include <QTreeWidget>

#include <initializer_list>
#include <string>
#include <vector>

namespace orv::ui {
namespace {

using Sources = std::vector<MirrorSource>;

// The rows of a list as "col0|col1|..." texts, top to bottom.
[[maybe_unused]] std::vector<std::string> Rows(QTreeWidget* list) {
    std::vector<std::string> rows;
    for (int r = 0; r < list->topLevelItemCount(); ++r) {
        std::string row;
        for (int c = 0; c < list->columnCount(); ++c)
            row += (c ? "|" : "") + list->topLevelItem(r)->text(c).toStdString();
        rows.push_back(row);
    }
    return rows;
}

[[maybe_unused]] void Select(QTreeWidget* list, std::initializer_list<int> rows) {
    list->clearSelection();
    for (int r : rows)
        list->topLevelItem(r)->setSelected(true);
}

// Sends a key to the focused widget of a shown dialog.
[[maybe_unused]] void Press(QDialog& dialog, QWidget* target, int key) {
    dialog.show();
    target->setFocus();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

class FolderHome : public ::testing::Test {
public:
    FolderHome() {
        fake.SetSpecialFolder(SpecialFolder::Home, "/fixture/user");
        fake.SetSpecialFolder(SpecialFolder::ConfigHome, "/fixture/user/.config");
        fake.SetSpecialFolder(SpecialFolder::DataHome, "/fixture/user/.local/share");
        fake.SetSpecialFolder(SpecialFolder::Autostart, "/fixture/user/.config/autostart");
        fake.SetLogonName("ann");
        for (const char* f :
             {"/fixture/user/docs", "/fixture/user/photos", "/fixture/user/music",
              "/fixture/user/projects", "/fixture/user/projects/a", "/fixture/user/projects/b"})
            fake.AddFolder(f);
        seams.messages = &messages;
        seams.ask = [this](const QString& text, const QString& caption) {
            asked.push_back(text + " / " + caption);
            return answer;
        };
        seams.chooseFolder = [this](QWidget*, const QString& initial, const QString& title) {
            chooserStarts.push_back(initial);
            EXPECT_EQ(title, QStringLiteral("フォルダの選択"));
            return chosen;
        };
    }

    std::string SettingsFile() {
        return fake.ReadContent(SettingsStore::DefaultFilePath(fake)).value_or("<none>");
    }

    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const Shown& s : messages.shown)
            texts.push_back(s.text.toStdString() + " / " + s.caption.toStdString());
        return texts;
    }

    FakePlatform fake;
    Recorder messages;
    DialogSeams seams;
    std::vector<QString> asked;
    std::vector<QString> chooserStarts;
    bool answer = true;
    QString chosen;
};

[[maybe_unused]] MirrorSettings MirrorSample() {
    MirrorSettings m;
    m.enabled = true;
    m.folder = "/fixture/user/mirror";
    m.intervalHours = 3;
    m.shadowOn = true;
    m.keepCount = 7;
    // Stored order: the list shows it reversed.
    m.sources = {{"Docs", "/fixture/user/docs"}, {"", "/fixture/user/photos"}};
    return m;
}

[[maybe_unused]] TwinSettings TwinSample() {
    TwinSettings t;
    t.enabled = true;
    t.intervalHours = 0;
    t.historyOn = true;
    t.keepCount = 5;
    t.folder = "/fixture/user/history";
    // Stored order: the list shows it reversed.
    t.pairs = {MakePairRecord("Docs", "/fixture/user/docs", "/srv/docs"),
               MakePairRecord("", "/fixture/user/photos", "/srv/photos")};
    return t;
}

[[maybe_unused]] std::vector<std::string> PairTexts(const TwinSettings& t) {
    std::vector<std::string> texts;
    for (const TwinPairRecord& p : t.pairs)
        texts.push_back(p.name + "|" + p.elder.folderText + "|" + p.younger.folderText);
    return texts;
}

// A pair from its "name|elder|younger" text.
[[maybe_unused]] TwinPairRecord FromText(const std::string& text) {
    const auto a = text.find('|');
    const auto b = text.find('|', a + 1);
    return MakePairRecord(text.substr(0, a), text.substr(a + 1, b - a - 1), text.substr(b + 1));
}

} // namespace
} // namespace orv::ui
