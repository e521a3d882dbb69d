// The tray program's language: which catalog the desktop's languages and the setting choose,
// that the English catalog leaves no Japanese in the string table, the menu or any dialog, and
// that the Japanese one gives the string table's texts byte for byte.
//
// The tests named Desktop* take the language from the environment as the program does; ctest
// runs them once more under LANG=en_US.UTF-8 and once under LANG=ja_JP.UTF-8.

#include "DialogTestSupport.h"
#include "FolderDialogsFixture.h"
#include "RunDialogsFixture.h"
#include "SettingsHomeFixture.h"
#include "res/Strings.h"
#include "ui/common/QtText.h"
#include "ui/common/UiFont.h"
#include "ui/common/UiLanguage.h"
#include "ui/desktop/OthersSetupDlg.h"
#include "ui/forgets/ForgetsFolderDlg.h"
#include "ui/mirror/MirrorFolderDlg.h"
#include "ui/mirror/Name1Dlg.h"
#include "ui/run/HeldDeletionsDlg.h"
#include "ui/run/MirrorExecDlg.h"
#include "ui/tray/AboutDlg.h"
#include "ui/tray/TrayTexts.h"
#include "ui/twins/Name2Dlg.h"
#include "ui/twins/SyncFolderDlg.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <string>

namespace orv::ui {
namespace {

bool HasJapanese(const QString& text) {
    static const QRegularExpression japanese(
        QStringLiteral("[\\x{3000}-\\x{30ff}\\x{3400}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(japanese);
}

// Every text a dialog shows of its own: titles, labels, buttons, group boxes, list headers and
// choices.
QStringList ShownTexts(QWidget& dialog) {
    QStringList texts{dialog.windowTitle()};
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        if (auto* box = qobject_cast<QGroupBox*>(w))
            texts << box->title();
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        if (auto* tree = qobject_cast<QTreeWidget*>(w))
            for (int i = 0; i < tree->columnCount(); ++i)
                texts << tree->headerItem()->text(i);
        texts << w->toolTip();
    }
    return texts;
}

// Japanese texts left in `texts` apart from `userData` (names and folders the user chose and
// the stored defaults, which stay as they are).
QStringList JapaneseLeft(const QStringList& texts, const QStringList& userData = {}) {
    QStringList left;
    for (QString text : texts) {
        for (const QString& data : userData)
            text.remove(data);
        if (HasJapanese(text))
            left << text;
    }
    return left;
}

class Language : public ::testing::Test {
protected:
    void TearDown() override { ResetUiLanguage(); }
};

TEST(UiLanguageChoice, SettingFirstThenTheFirstKnownDesktopLanguage) {
    struct Case {
        std::uint32_t stored;
        QStringList desktop;
        UiLanguage expected;
    };
    const Case cases[] = {
        {kLanguageAuto, {QStringLiteral("ja-JP"), QStringLiteral("ja")}, UiLanguage::Japanese},
        {kLanguageAuto, {QStringLiteral("en-US"), QStringLiteral("en")}, UiLanguage::English},
        {kLanguageAuto, {QStringLiteral("de-DE"), QStringLiteral("de")}, UiLanguage::English},
        {kLanguageAuto, {QStringLiteral("C")}, UiLanguage::English},
        {kLanguageAuto, {}, UiLanguage::English},
        // LANGUAGE=fr:ja:en: no French catalog, so Japanese, which comes before English.
        {kLanguageAuto,
         {QStringLiteral("fr-FR"), QStringLiteral("ja-JP"), QStringLiteral("en")},
         UiLanguage::Japanese},
        {kLanguageAuto, {QStringLiteral("en-GB"), QStringLiteral("ja")}, UiLanguage::English},
        {kLanguageJapanese, {QStringLiteral("en-US")}, UiLanguage::Japanese},
        {kLanguageEnglish, {QStringLiteral("ja-JP")}, UiLanguage::English},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseUiLanguage(c.stored, c.desktop), c.expected)
            << c.stored << " " << c.desktop.join(QLatin1Char(':')).toStdString();
}

TEST(UiLanguageChoice, TheMarkedTableIsTheStringTable) {
    // The catalogs are made from the marked copy: a text changed in only one of them would
    // show untranslated.
    for (const auto& [id, text] : TableSources())
        EXPECT_EQ(text, LoadString(id)) << id;
    int held = 0;
    for (int id = 0; id < 1000; ++id)
        held += LoadString(id).empty() ? 0 : 1;
    EXPECT_EQ(static_cast<std::size_t>(held), TableSources().size());
}

TEST_F(Language, EnglishLeavesNoJapaneseInTheTableOrTheMenu) {
    ASSERT_TRUE(InstallUiLanguage(UiLanguage::English));
    EXPECT_EQ(CurrentUiLanguage(), UiLanguage::English);
    for (const auto& [id, text] : TableSources())
        EXPECT_FALSE(HasJapanese(TableText(id))) << id << " " << TableText(id).toStdString();
    EXPECT_EQ(JapaneseLeft(TrayTexts()), QStringList{});
}

TEST_F(Language, JapaneseKeepsTheTableByteForByte) {
    ASSERT_TRUE(InstallUiLanguage(UiLanguage::Japanese));
    for (const auto& [id, text] : TableSources()) {
        const QString shown = TableText(id);
        if (HasJapanese(FromUtf8(text)))
            EXPECT_EQ(shown.toStdString(), std::string(text)) << id;
        else // the English captions ("Error") and the program's name
            EXPECT_TRUE(HasJapanese(shown) || shown == FromUtf8(text)) << id;
    }
    EXPECT_EQ(TableText(kTextError), QStringLiteral("エラー"));
}

// Every text of every dialog has its English words, and the longer English fits at the
// dialog's minimum size.
// The shared fixtures under suite names of their own (each test file keeps its own copy).
class EnglishFolderDialogs : public FolderHome {};
class EnglishSettingsDialogs : public FakeHome {};

TEST_F(EnglishFolderDialogs, ShowNoJapaneseAndFit) {
    ChooseJapaneseFont(TrayTexts());
    ASSERT_TRUE(InstallUiLanguage(UiLanguage::English));
    MirrorSettings m = MirrorSample();
    m.sources = {{"Docs", "/fixture/user/docs"}};
    CMirrorFolderDlg mirror(fake, m, seams);
    // The names of the mirror copies and shadow folders are stored values.
    ExpectNoTextClipped(mirror);
    EXPECT_EQ(JapaneseLeft(ShownTexts(mirror),
                           {FromUtf8(m.copyName), FromUtf8(m.shadowName), FromUtf8(m.name4)}),
              QStringList{});
    CName1Dlg rename(QStringLiteral("Docs"), QStringLiteral("/fixture/user/docs"));
    ExpectNoTextClipped(rename);
    EXPECT_EQ(JapaneseLeft(ShownTexts(rename)), QStringList{});
    TwinSettings t = TwinSample();
    CSyncFolderDlg twins(fake, t, seams);
    ExpectNoTextClipped(twins);
    EXPECT_EQ(JapaneseLeft(ShownTexts(twins)), QStringList{});
    CName2Dlg pair(QStringLiteral("New Name01"), QStringLiteral("/fixture/user/music"),
                   QStringLiteral("/media/stick/music"));
    ExpectNoTextClipped(pair);
    EXPECT_EQ(JapaneseLeft(ShownTexts(pair)), QStringList{});
    CAboutDlg about;
    ExpectNoTextClipped(about);
    EXPECT_EQ(JapaneseLeft(ShownTexts(about)), QStringList{});
    ResetUiLanguage();
}

TEST_F(EnglishSettingsDialogs, ShowNoJapaneseAndFit) {
    ChooseJapaneseFont(TrayTexts());
    ASSERT_TRUE(InstallUiLanguage(UiLanguage::English));
    ForgetsSettings f = Sample();
    CForgetsFolderDlg forgets(fake, job, f);
    ExpectNoTextClipped(forgets);
    EXPECT_EQ(JapaneseLeft(ShownTexts(forgets), {FromUtf8(f.name)}), QStringList{});
    GeneralSettings g;
    COthersSetupDlg others(g, kMaskForgets | kMaskMirror, false);
    ExpectNoTextClipped(others);
    EXPECT_EQ(JapaneseLeft(ShownTexts(others)), QStringList{});
    ResetUiLanguage();
}

TEST_F(Language, EnglishRunDialogsShowNoJapaneseAndFit) {
    ChooseJapaneseFont(TrayTexts());
    ASSERT_TRUE(InstallUiLanguage(UiLanguage::English));
    WorkerJob job;
    job.title = "Documents";
    SetJobCurrentItem(job, "/home/ann/docs/report.odt");
    AddJobFlags(job, kBusy | kJobOneWay);
    CMirrorExecDlg progress(ProgressMode::Mirror, job);
    progress.show();
    ASSERT_TRUE(WaitUntil([&] { return !Full(progress, "itemText").empty(); }));
    EXPECT_EQ(JapaneseLeft(ShownTexts(progress)), QStringList{});
    progress.hide();

    WorkerJob twinJob;
    CMirrorExecDlg held(ProgressMode::Twin, twinJob);
    FakePlatform fake;
    const Hold work = TwinHold("work", 14);
    held.SetHoldsAtClose([&] { return std::vector<HeldChoice>{DescribeHold(fake, work)}; });
    held.show();
    held.RequestClose();
    ASSERT_TRUE(WaitUntil([&] { return held.showingHolds(); }));
    ExpectNoTextClipped(held);
    EXPECT_EQ(JapaneseLeft(ShownTexts(held)), QStringList{});
    Click(held, "holdLaterButton");

    // The mirror copy's folder name ("移身") is a stored value.
    CHeldDeletionsDlg list(DescribeHolds(fake, {work, MirrorHold("/home/ann/photos", 120)}));
    ExpectNoTextClipped(list);
    QStringList texts = ShownTexts(list);
    for (QTreeWidgetItemIterator it(Find<QTreeWidget>(list, "holdList")); *it; ++it)
        texts << (*it)->text(0);
    EXPECT_EQ(JapaneseLeft(texts, {QStringLiteral("移身")}), QStringList{});
}

// Under the environment's language, as the program starts: run by ctest under English and
// Japanese locales; elsewhere they say what they found.
TEST_F(Language, DesktopLanguageDecides) {
    const QByteArray expected = qgetenv("ORVANTA_EXPECT_LANGUAGE");
    if (expected.isEmpty())
        GTEST_SKIP() << "ORVANTA_EXPECT_LANGUAGE is not set (ctest's ui_language_* set it)";
    const UiLanguage language = ChooseUiLanguage(kLanguageAuto, QLocale::system().uiLanguages());
    ASSERT_TRUE(InstallUiLanguage(language));
    EXPECT_EQ(language == UiLanguage::English ? "en" : "ja", expected.toStdString());
    for (const auto& [id, text] : TableSources()) {
        if (language == UiLanguage::English) {
            EXPECT_FALSE(HasJapanese(TableText(id))) << id;
        } else if (HasJapanese(FromUtf8(text))) {
            EXPECT_EQ(TableText(id).toStdString(), std::string(text)) << id;
        }
    }
}

} // namespace
} // namespace orv::ui
