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
    if (presetPath.empty() && reader.book().loading()) {
        whenBookLoaded(reader, parent, [&reader, parent] { showFileInfoDialog(reader, parent, bs::wstring()); });
        return;
    }
    const FileInfoTexts texts = presetPath.empty() ? fileInfoOfCurrentBook(reader) : fileInfoOf(reader, presetPath);
    CDlgFileInfo dialog(texts, mainWindowOf(parent));
    dialog.exec();
}

void showChapterRulesDialog(Reader& reader, QWidget* parent)
{
    if (reader.book().loading()) {
        whenBookLoaded(reader, parent, [&reader, parent] { showChapterRulesDialog(reader, parent); });
        return;
    }
    CDlgChapterRules dialog(reader, mainWindowOf(parent));
    dialog.exec();
}

void showReplaceRulesDialog(Reader& reader, QWidget* parent)
{
    if (reader.book().loading()) {
        whenBookLoaded(reader, parent, [&reader, parent] { showReplaceRulesDialog(reader, parent); });
        return;
    }
    CDlgReplaceRules dialog(reader, mainWindowOf(parent));
    dialog.exec();
}

void showProgressDialog(Reader& reader, QWidget* parent)
{
    whenBookLoaded(reader, parent, [&reader, parent] { showSingle<CDlgProcCtrl>(reader, parent); });
}

void showSettingsDialog(Reader& reader, QWidget* parent) { showSingle<CDlgSysSeting>(reader, parent); }
