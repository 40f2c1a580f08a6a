// Every window that writes an action record, on a loaded bar (offscreen): a comma in each field,
// blanks at either end, 10,000 characters, typed or handed over by the import. What the bar
// reads back is what was accepted, or OK refuses naming the field and writes nothing. Then the
// place boxes: what they show is what is saved.
#include "dialogs/action_fields.h"

#include "dialogs/dialog_openers.h"
#include "dialogs/frm_bar_setup.h"
#include "dialogs/frm_button_setup.h"
#include "dialogs/frm_pm_import.h"
#include "dialogs/frm_start_up_group.h"
#include "input_fixture.h"
#include "model/shared_routines.h"
#include "platform/desktop/progman.h"

#include <QApplication>
#include <QFile>

using namespace qxbar;

namespace {

enum class Writer { ButtonSetup, StartUpEditor, Viewer };
enum class Route { Typed, Imported };

const char* writerName(Writer w) {
    switch (w) {
    case Writer::ButtonSetup:
        return "button setup";
    case Writer::StartUpEditor:
        return "start-up editor";
    case Writer::Viewer:
        break;
    }
    return "viewer";
}

const char* const kFieldNames[] = {"Name", "Command Line", "Startup Dir"};

class ActionFieldsTest : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        m_savedDirs = qgetenv("XDG_DATA_DIRS");
        m_savedPath = qgetenv("PATH");
        qputenv("XDG_DATA_DIRS", m_home.file("sys").toUtf8());
        qputenv("PATH", m_home.file("bin").toUtf8() + ":" + m_savedPath);
        for (const char* name : {"qx-edit", "qx-calc"}) {
            const QString path = qxtest::writeFile(m_home.file(QString("bin/") + name), "");
            QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        }
        CloseProgman();
    }
    void TearDown() override {
        for (Form* f : OpenForms())
            f->Unload();
        QApplication::processEvents();
        CloseProgman();
        qputenv("XDG_DATA_DIRS", m_savedDirs);
        qputenv("PATH", m_savedPath);
        InputFixture::TearDown();
    }

    void loadBar() {
        m_ini = load("[Options]\r\nNum_Buttons=3\r\nUse_HotKey=NO\r\nLocation=1\r\n"
                     "Viewer=,qx-calc,,NORMAL\r\n[Button_01]\r\nLeft=One,qx-calc,/tmp,NORMAL\r\n"
                     "[Startup]\r\n00=One,qx-calc,/tmp,NORMAL\r\n");
        m_messages.clear();
    }

    // The action the bar reads for what writer saved.
    ButtonAction readBack(Writer writer) const {
        ButtonAction action;
        if (writer == Writer::ButtonSetup)
            ParseButtonAction(GetIniAction("Button_01", "Left"), action);
        else if (writer == Writer::StartUpEditor)
            ParseButtonAction(GetIniAction("Startup", "00"), action);
        else
            ParseButtonAction(GetIniAction("Options", "Viewer"), action);
        return action;
    }

    // The writer's window, open on button 1's left action, line 00 or the viewer.
    Form* open(Writer writer) {
        switch (writer) {
        case Writer::ButtonSetup:
            OpenButtonSetup(1);
            return FindOpenForm("Configure Button");
        case Writer::StartUpEditor: {
            auto* editor = new frmStartUpGroup;
            editor->Show();
            return editor;
        }
        case Writer::Viewer:
            return frmBarSetup::Open();
        }
        return nullptr;
    }

    // The three text boxes of form (the viewer has its command line only).
    static TextBox* box(Writer writer, Form* form, int field) {
        if (writer == Writer::Viewer)
            return field == 1 ? static_cast<frmBarSetup*>(form)->txtFViewer : nullptr;
        return FindControl<TextBox>(form, "txtPrgmInfo", field);
    }

    static void pressOk(Writer writer, Form* form) {
        if (writer == Writer::ButtonSetup)
            static_cast<frmButtonSetup*>(form)->btnOK_Can_Sav(3)->click();
        else if (writer == Writer::StartUpEditor)
            static_cast<frmStartUpGroup*>(form)->btnOK_Can_Sav(3)->click();
        else
            static_cast<frmBarSetup*>(form)->btnFinished(2)->click();
    }

    // An entry whose Name, Exec and Path are the fields, beside one of another group (the
    // import needs two groups), imported into form with "&Program".
    void import(Writer writer, Form* form, const QString fields[3]) {
        qxtest::writeFile(m_home.file("sys/applications/calc.desktop"),
                          "[Desktop Entry]\nType=Application\nName=Calc\nExec=qx-calc\n"
                          "Categories=Utility;\n");
        qxtest::writeFile(m_home.file("sys/applications/item.desktop"),
                          "[Desktop Entry]\nType=Application\nName=" + fields[0].toUtf8() +
                              "\nExec=" + fields[1].toUtf8() + "\nPath=" + fields[2].toUtf8() +
                              "\nCategories=Office;\n");
        if (writer == Writer::Viewer)
            static_cast<frmBarSetup*>(form)->btnProgImport->click();
        else if (writer == Writer::ButtonSetup)
            static_cast<frmButtonSetup*>(form)->btnProgramOps(1)->click();
        else
            static_cast<frmStartUpGroup*>(form)->btnProgramOps(1)->click();
        auto* window = qobject_cast<frmPMImport*>(FindOpenForm("Import From Program Manager"));
        ASSERT_NE(window, nullptr);
        for (int g = 0; g < window->cboDDE(1)->ListCount(); ++g) {
            window->cboDDE(1)->SetListIndex(g);
            if (!window->ImportActions.empty() &&
                window->ImportActions[0].CommandLine.startsWith("qx-edit"))
                break;
        }
        ASSERT_FALSE(window->ImportActions.empty());
        ASSERT_TRUE(window->ImportActions[0].CommandLine.startsWith("qx-edit"));
        window->btnAll(3)->click();
    }

    QString m_ini;
    QByteArray m_savedDirs, m_savedPath;
};

struct FieldCase {
    const char* label;
    int field;
    QString text;
    bool accepted;
    QString saved; // what the bar reads back when accepted
};

// The cases for one field; base fills the other fields so that the action runs something.
std::vector<FieldCase> casesFor(int field, Route route) {
    const QString prefix = field == 1 ? "qx-edit " : field == 2 ? "/" : "";
    const QString longText = prefix + QString(10000, u'x');
    // A desktop entry's values lose their leading blanks, the trailing ones still come; its
    // command line comes as the words of Exec, one blank between them.
    const QString inside = route == Route::Imported && field == 1 ? "two blanks" : "two  blanks";
    const QString blanks = (route == Route::Typed ? "  " : "") + prefix + inside + "  ";
    return {
        {"comma", field, prefix + "a, b", false, {}},
        {"blanks at both ends", field, blanks, true, prefix + inside},
        {"10,000 characters", field, longText, true, longText},
    };
}

} // namespace

TEST_F(ActionFieldsTest, EveryWriterSavesWhatReadsBackOrRefusesNamingTheField) {
    const QString base[] = {"Item", "qx-edit", "/data"};
    for (Route route : {Route::Typed, Route::Imported})
        for (Writer writer : {Writer::ButtonSetup, Writer::StartUpEditor, Writer::Viewer})
            for (int field = 0; field < 3; ++field) {
                if (writer == Writer::Viewer && field != 1)
                    continue; // the viewer has a command line only
                for (const FieldCase& c : casesFor(field, route)) {
                    const std::string what = std::string(writerName(writer)) +
                                             (route == Route::Imported ? " imported " : " typed ") +
                                             kFieldNames[field] + ": " + c.label;
                    SCOPED_TRACE(what);
                    loadBar();
                    Form* form = open(writer);
                    ASSERT_NE(form, nullptr);
                    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
                    QString fields[3] = {base[0], base[1], base[2]};
                    fields[field] = c.text;
                    if (route == Route::Imported) {
                        import(writer, form, fields);
                        if (HasFatalFailure())
                            return;
                    } else {
                        for (int i = 0; i < 3; ++i)
                            if (TextBox* b = box(writer, form, i))
                                b->SetText(fields[i]);
                    }
                    // The field stays focused: OK takes what is typed without a LostFocus.
                    form->activateWindow();
                    box(writer, form, field)->setFocus();
                    QTRY_VERIFY(box(writer, form, field)->hasFocus());
                    const QByteArray before = qxtest::readFile(m_ini);
                    m_messages.clear();
                    pressOk(writer, form);
                    if (!c.accepted) {
                        ASSERT_EQ(m_messages.size(), 1);
                        EXPECT_TRUE(m_messages[0].contains(
                            QStringLiteral("|The %1 of ").arg(kFieldNames[field])))
                            << m_messages[0].toStdString();
                        EXPECT_TRUE(form->isVisible()) << "the window stays for the edit";
                        EXPECT_EQ(qxtest::readFile(m_ini), before) << "nothing written";
                        EXPECT_TRUE(box(writer, form, field)->hasFocus());
                        form->Unload();
                        QApplication::processEvents();
                        continue;
                    }
                    EXPECT_TRUE(m_messages.isEmpty()) << m_messages.join('\n').toStdString();
                    QTRY_VERIFY(!form->isVisible());
                    const ButtonAction read = readBack(writer);
                    const QString got[] = {read.Name, read.CommandLine, read.StartDir};
                    EXPECT_EQ(got[field], c.saved);
                    for (int i = 0; i < 3; ++i) {
                        if (i != field && (writer != Writer::Viewer || i == 1)) {
                            EXPECT_EQ(got[i], base[i]) << kFieldNames[i];
                        }
                    }
                    QApplication::processEvents();
                }
            }
}
