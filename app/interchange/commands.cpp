/*
 * Runs the menu commands that move foods and activities between the item databases and text files.
 * The four public commands differ in the KindTexts record they hand to Import or Export, which
 * holds the file name, target database and alert tags of that kind. Both begin at XchChooseFile,
 * whose volume is remembered in a module record shared by the two directions. The database work
 * happens in XchExportRun and XchImportRun; this code supplies callbacks for the progress box and
 * turns the result structure into alerts.
 */
#include "app/interchange/commands.h"

#include <cstring>
#include <string>

#include "app/core/appstrings.h"
#include "app/core/globals.h"
#include "app/interchange/export.h"
#include "app/interchange/import.h"
#include "app/interchange/linereader.h"
#include "app/records/dbfile.h"
#include "app/records/dbset.h"
#include "vrax/dialogs/dialogs.h"
#include "vrax/dialogs/getfile.h"
#include "vrax/files/fileio.h"
#include "vrax/support/modules.h"

namespace {

constexpr uint32_t kTipFoodImport = 180, kTipActiImport = 181;
constexpr uint32_t kTipFoodImportBit = 0x0800, kTipActiImportBit = 0x1000;

constexpr uint16_t kXchModuleId = 0x0151;   // the commands' working record

// The volume the chooser showed last: the next choice starts there.
struct ChooserPlace {
    int16_t volume;
};
// Fetches the shared record, registering it on first use. The result is null when registration
// fails, so callers must test it; the chooser then starts from volume 0 and forgets the choice.
ChooserPlace* Place() {
    ChooserPlace* m = MOD_Get<ChooserPlace>(kXchModuleId);
    if (!m && MOD_Register(&m, kXchModuleId) != 0) m = nullptr;
    return m;
}

// What differs between the two kinds, so that Import and Export need no branches for titles,
// questions and tips.
struct KindTexts {
    int16_t kind;
    const char* target;
    const char* defaultFile;
    Tag question, exportTitle, pass0Title, pass1Title, outsideAlert;
    uint32_t tipForm, tipBit;
};

const KindTexts kFoods{kKindFood, kFoodItemsDbName, "Brisquel_Foods.txt", TAG("iFIm"), TAG("$eFd"),
                       TAG("$iF1"), TAG("$iF2"), TAG("iFXc"), kTipFoodImport, kTipFoodImportBit};
const KindTexts kActivities{kKindActi, kActiItemsDbName, "Brisquel_Activities.txt", TAG("iAIm"), TAG("$eAc"),
                            TAG("$iA1"), TAG("$iA2"), TAG("iAXc"), kTipActiImport, kTipActiImportBit};


// Writes one kind's items through a temporary file in the chosen folder. Cancelling the chooser
// returns before anything on disk is touched.
void Export(const KindTexts& k) {
    int16_t volume = 0;
    char folder[FIO_PathSize], name[FIO_DirNameSize];
    if (!XchChooseFile(TAG("iSav"), k.defaultFile, &volume, folder, name)) return;
    // The text goes to a file beside the chosen one, which it replaces only
    // once it is written whole: a full disk leaves the old file as it was.
    char temp[FIO_DirNameSize + 8];
    STR_Printf(temp, int16_t(sizeof temp - 1), "%s.new", name);
    // Clears a temporary file that an earlier, interrupted export may have left under this name.
    FIO_Delete(volume, folder, temp);
    FileRec* file = nullptr;
    if (FIO_Open(&file, volume, folder, temp, FIO_ModeWrite) != 0 || !file) {
        GUI_AlertArgs(TAG("dNSv"), 0, "export file");
        return;
    }
    ProgressBox* box = nullptr;
    GUI_DialogProgressOpen(&box, progtag::titleId, k.exportTitle, progtag::buttonId, TAG("$abo"));
    // The update call answers the tag ABRT when the user stops; the comparison turns that into the
    // true that XchExportRun takes as a request to abort.
    XchExportResult r = XchExportRun(k.kind, file, [&](int16_t index, const char* itemName) {
        return GUI_DialogProgressUpdate(box, 0, -1, "#%hd: %s", index, itemName) == int32_t(TAG("ABRT"));
    });
    GUI_DialogProgressClose(&box);
    // A failed write skips the flush and keeps its own error. The file is closed before the
    // rename, and the rename runs only without an error, so on failure the temporary file is
    // deleted and the chosen name is not replaced.
    Err e = r.writeFailed ? fioerr::shortWrite : FIO_Flush(file);
    FIO_Close(&file);
    if (e == 0) e = FIO_Rename(volume, folder, temp, name);
    if (e != 0) {
        FIO_Delete(volume, folder, temp);
        GUI_AlertArgs(TAG("dNSv"), 0, "export file");
        return;
    }
    GUI_AlertArgs(TAG("iSOK"), 0, AppCountText(r.original, "original item", "original items").c_str(),
                  AppCountText(r.modified, "modified item", "modified items").c_str());
}

void Import(const KindTexts& k) {
    AppGlobals& g = App();
    GUI_Tip(k.tipForm, &g.prefs.tipFlags, k.tipBit);
    int16_t volume = 0;
    char folder[FIO_PathSize], name[FIO_DirNameSize];
    if (!XchChooseFile(TAG("iLod"), k.defaultFile, &volume, folder, name)) return;
    int16_t mode = kXchReplace;
    bool replaceOthers = false;
    // The question is asked only when the target exists: answer 0 merges, 1 replaces and also
    // deletes the kind's other databases, and anything else cancels. Without a target the file
    // builds a new one and the other databases stay, because replaceOthers remains false.
    if (DietDbExists(k.target)) {
        int32_t answer = GUI_Alert(k.question);
        if (answer == 0) {
            mode = kXchMerge;
        } else if (answer == 1) {
            replaceOthers = true;
        } else {
            return;
        }
    }
    FileRec* file = nullptr;
    if (FIO_Open(&file, volume, folder, name, FIO_ModeRead) != 0 || !file) return;
    // The item database lists as they stand now.
    DietOpenDatabaseSet();
    XchLineReader reader(file);
    ProgressBox* box = nullptr;
    // Kept outside the hooks because the error hook must reopen the box under the title of the
    // pass that is running.
    Tag title = 0;
    XchImportHooks hooks;
    hooks.beginPass = [&](int pass) {
        title = pass == 0 ? k.pass0Title : k.pass1Title;
        GUI_DialogProgressOpen(&box, progtag::titleId, title, progtag::buttonId, TAG("$abo"));
    };
    hooks.endPass = [&](int) { GUI_DialogProgressClose(&box); };
    hooks.progress = [&](int32_t index, const char* itemName) {
        return GUI_DialogProgressUpdate(box, 0, -1, "#%ld: %s", index, itemName) == int32_t(TAG("ABRT"));
    };
    hooks.error = [&](Tag alert, const char* text, int32_t line) {
        // The alert shows without the progress box, which comes back after it.
        GUI_DialogProgressClose(&box);
        int32_t answer = GUI_AlertArgs(alert, 0, text, line);
        GUI_DialogProgressOpen(&box, progtag::titleId, title, progtag::buttonId, TAG("$abo"));
        return answer == 1;
    };
    XchImportResult r = XchImportRun(k.kind, reader, k.target, mode, replaceOthers, hooks);
    GUI_DialogProgressClose(&box);
    FIO_Close(&file);
    // One alert is shown, for the first condition that holds; the counts appear when none of the
    // failure flags is set.
    if (r.readFailed || r.targetFailed)
        GUI_Alert(TAG("iRFl"));
    else if (r.full)
        GUI_AlertArgs(TAG("dDFl"), 0, k.target);
    else if (r.writeFailed)
        GUI_AlertArgs(TAG("dNSv"), 0, "imported items");
    else
        GUI_AlertArgs(TAG("iLOK"), 0, AppCountText(r.added, "new item", "new items").c_str(),
                      AppCountText(r.updated, "existing item", "existing items").c_str());
    // Shown in addition to the alert above, when some items received codes from outside their
    // scheme.
    if (r.outsideScheme > 0) {
        const bool foods = k.kind == kKindFood;
        const std::string items = AppCountText(int32_t(r.outsideScheme), foods ? "imported food" : "imported activity",
                                               foods ? "imported foods" : "imported activities");
        GUI_AlertArgs(k.outsideAlert, 0, items.c_str());
    }
    // The new databases are listed, the categories recounted.
    DietOpenDatabaseSet();
}

}  // namespace

bool XchChooseFile(Tag form, const char* defaultName, int16_t* volume, char* folder, char* name) {
    ChooserPlace* place = Place();
    *volume = place ? place->volume : 0;
    folder[0] = 0;
    // strncpy does not terminate a name that fills the buffer, hence the explicit NUL in the last
    // position.
    std::strncpy(name, defaultName, FIO_DirNameSize - 1);
    name[FIO_DirNameSize - 1] = 0;
    uint32_t result = 0;
    uint32_t flags = form == TAG("iSav") ? gfflag::save : gfflag::load;
    if (GUI_DialogGetFile(form, &result, volume, folder, name, gfopt::flags, flags) != 0) return false;
    // The volume is stored before the result is examined, so it is remembered even when the user
    // leaves the dialog without OK.
    if (place) place->volume = *volume;
    return result == TAG("OKAY") && name[0] != 0;
}

void XchImportFoodsCommand() { Import(kFoods); }
void XchImportActivitiesCommand() { Import(kActivities); }
void XchExportFoodsCommand() { Export(kFoods); }
void XchExportActivitiesCommand() { Export(kActivities); }
