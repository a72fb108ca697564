#include "ui/Dialogs.h"
#include "ui/WhenLoaded.h"

#include "ui/DlgChapterRules.h"
#include "ui/DlgFileInfo.h"
#include "ui/DlgProcCtrl.h"
#include "ui/DlgReplaceRules.h"
#include "ui/DlgSysSeting.h"

#include <QWidget>

namespace {

QWidget* mainWindowOf(QWidget* parent) { return parent ? parent->window() : nullptr; }

// Shows the single instance of a modeless dialog, making it first when there
// is none; an existing one is shown again as it is.
template <typename Dialog>
void showSingle(Reader& reader, QWidget* parent)
{
    Dialog* dialog = Dialog::instance();
    if (!dialog)
        dialog = new Dialog(reader, mainWindowOf(parent));
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace

void showFileInfoDialog(Reader& reader, QWidget* parent, const bs::wstring& presetPath)
{
    if (!presetPath.empty()) {
        CDlgFileInfo dialog(fileInfoOf(reader, presetPath), mainWindowOf(parent));
        dialog.exec();
        return;
    }
    // The current book's figures count its whole text.
    whenBookLoaded(reader, parent, [&reader, parent] {
        CDlgFileInfo dialog(fileInfoOfCurrentBook(reader), mainWindowOf(parent));
        dialog.exec();
    });
}

void showChapterRulesDialog(Reader& reader, QWidget* parent)
{
    whenBookLoaded(reader, parent, [&reader, parent] {
        CDlgChapterRules dialog(reader, mainWindowOf(parent));
        dialog.exec();
    });
}

void showReplaceRulesDialog(Reader& reader, QWidget* parent)
{
    whenBookLoaded(reader, parent, [&reader, parent] {
        CDlgReplaceRules dialog(reader, mainWindowOf(parent));
        dialog.exec();
    });
}

void showProgressDialog(Reader& reader, QWidget* parent)
{
    whenBookLoaded(reader, parent, [&reader, parent] { showSingle<CDlgProcCtrl>(reader, parent); });
}

void showSettingsDialog(Reader& reader, QWidget* parent) { showSingle<CDlgSysSeting>(reader, parent); }
