// File dialogs through GtkFileChooserNative (the desktop portal's chooser where there is one) and
// the message dialog. They run without blocking the main loop; the answer comes on "response".
// Under the test hooks every dialog answers the next value the test queued (null when none).

#include <vector>

#include "app_identity.h"
#include "apps/velmora/gtk/owned.h"
#include "apps/velmora/gtk/shell.h"
#include "core/json_read.h"

namespace velmora::gtk {

namespace {

struct Filter {
  std::string name;
  std::vector<std::string> extensions;
};

// The state one file chooser carries from open_dialog to on_response. `multiple` is kept because
// it decides the shape of the answer, a list or a single path, and the response signal does not
// carry it.
struct DialogJob {
  GObjectPtr<GtkFileChooserNative> chooser;
  bool multiple;
  Reply reply;
};

// The fallback covers a missing key and a value of another type. An empty string that is present
// is returned as it is, so a "title" of "" gives an empty title, not the default.
std::string text_or(const Json& args, const char* key, std::string fallback) {
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// Counts only a JSON true: a missing key, 1 or "true" all read as false.
bool flag(const Json& args, const char* key) {
  auto it = args.find(key);
  return it != args.end() && it->is_boolean() && it->get<bool>();
}

// Entries of the wrong type are skipped one by one, so a malformed filter or extension does not
// cost the others.
void add_filters(GtkFileChooser* chooser, const Json& args) {
  auto it = args.find("filters");
  if (it == args.end() || !it->is_array()) return;
  for (const Json& f : *it) {
    if (!f.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, text_or(f, "name", "").c_str());
    if (auto ext = f.find("extensions"); ext != f.end() && ext->is_array()) {
      for (const Json& e : *ext) {
        if (!e.is_string()) continue;
        const std::string pattern = "*." + e.get<std::string>();
        // Case-insensitive in effect: both spellings.
        gtk_file_filter_add_pattern(filter, pattern.c_str());
        // "*.png" also yields "*.PNG". The cast to unsigned char is needed because toupper is
        // undefined for negative values, which the bytes of a non-ASCII extension can be where
        // char is signed.
        std::string upper = pattern;
        for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        gtk_file_filter_add_pattern(filter, upper.c_str());
      }
    }
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// With `multiple` the answer is an array even when one file was picked; without it, a bare string,
// or null when GTK has no local path for the choice.
OJson chosen_paths(GtkFileChooser* chooser, bool multiple) {
  if (!multiple) {
    g_autofree gchar* file = gtk_file_chooser_get_filename(chooser);
    return file ? OJson(file) : OJson(nullptr);
  }
  OJson list = OJson::array();
  // The list and its strings are freed separately: g_autoptr releases only the nodes, so each name
  // needs its own g_autofree.
  g_autoptr(GSList) files = gtk_file_chooser_get_filenames(chooser);
  for (GSList* f = files; f; f = f->next) {
    g_autofree gchar* name = static_cast<gchar*>(f->data);
    list.push_back(name);
  }
  return list;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer raw) {
  // Takes back the ownership released at g_signal_connect, so the job is deleted on every way out.
  // It must stay alive until the paths are read, because it holds the reference to the chooser.
  std::unique_ptr<DialogJob> job(static_cast<DialogJob*>(raw));
  // Cancelling and closing the dialog both answer null, as a result and not as an error.
  OJson answer = response == GTK_RESPONSE_ACCEPT ? chosen_paths(GTK_FILE_CHOOSER(dialog), job->multiple) : OJson(nullptr);
  job->reply(std::move(answer));
}  // the job's reference to the chooser goes with it

}  // namespace

// Every path hands `reply` on exactly once: to the test answer, the message dialog's handler or
// the chooser's job. A command that is neither "dialog.message" nor "dialog.save" is treated as an
// open dialog.
void open_dialog(DesktopShell& shell, MainWindow& window, const std::string& command, const Json& args, Reply reply) {
  if (command == "dialog.open") {
    // Wrapped before the test branch so that queued answers are granted too. The grant comes
    // before the answer, so the caller never holds a path that has not yet been passed to
    // grant_chosen. The shell is captured by reference and must outlive the dialog.
    reply = [&shell, answer = std::move(reply)](Result<OJson> chosen) {
      if (chosen) shell.grant_chosen(*chosen);
      answer(std::move(chosen));
    };
  }
  if (shell.options().test_hooks) {
    auto answer = shell.next_dialog_answer();
    return reply(answer ? OJson(*answer) : OJson(nullptr));
  }
  if (command == "dialog.message") {
    const std::string kind = text_or(args, "kind", "info");
    // The message goes in as an argument to "%s", so a percent sign in it is shown and not read as
    // a format directive.
    GtkWidget* dialog = gtk_message_dialog_new(
        window.gtk_window(), GTK_DIALOG_MODAL,
        kind == "error" ? GTK_MESSAGE_ERROR : kind == "warning" ? GTK_MESSAGE_WARNING : GTK_MESSAGE_INFO,
        GTK_BUTTONS_OK, "%s", text_or(args, "message", "").c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), text_or(args, "title", VELMORA_APP_NAME).c_str());
    // The reply lives as long as the handler: answered once, freed with the dialog.
    auto pending = std::make_unique<Reply>(std::move(reply));
    g_signal_connect_data(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint, gpointer raw) {
                            // Moved out first, because destroying the dialog also lets go of the
                            // handler and the data it owns. The answer then runs with the dialog
                            // already gone.
                            Reply answer = std::move(*static_cast<Reply*>(raw));
                            gtk_widget_destroy(GTK_WIDGET(d));
                            if (answer) answer(OJson(nullptr));
                          }),
                          pending.release(), &free_closure_data<Reply>, GConnectFlags{});
    gtk_widget_show(dialog);
    return;
  }
  const bool save = command == "dialog.save";
  // Saving names one file, so both flags are ignored for it.
  const bool directory = !save && flag(args, "directory");
  const bool multiple = !save && flag(args, "multiple");
  const GtkFileChooserAction action = save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                  : GTK_FILE_CHOOSER_ACTION_OPEN;
  const std::string title = text_or(args, "title", save ? "Save" : directory ? "Choose a folder" : "Open");
  GtkFileChooserNative* chooser =
      gtk_file_chooser_native_new(title.c_str(), window.gtk_window(), action, save ? "_Save" : "_Open", "_Cancel");
  GtkFileChooser* fc = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_select_multiple(fc, multiple);
  if (save) gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
  // An existing folder is simply opened. Otherwise, when saving, "/tmp/out/a.txt" opens /tmp/out
  // with "a.txt" filled in, and a bare "a.txt" has no parent, so only the name is set. When
  // opening, the path is preselected. The error_code overload keeps an unreadable path from
  // throwing; it counts as no folder.
  if (const std::string start = text_or(args, "defaultPath", ""); !start.empty()) {
    const std::filesystem::path p(start);
    std::error_code ec;
    if (std::filesystem::is_directory(p, ec)) gtk_file_chooser_set_current_folder(fc, start.c_str());
    else if (save) {
      if (p.has_parent_path()) gtk_file_chooser_set_current_folder(fc, p.parent_path().c_str());
      gtk_file_chooser_set_current_name(fc, p.filename().c_str());
    } else {
      gtk_file_chooser_set_filename(fc, start.c_str());
    }
  }
  if (!directory) add_filters(fc, args);
  // GTK keeps no reference of its own to a native chooser, unlike a toplevel window. Without the
  // job's reference it would be gone before the user could answer.
  auto job = std::make_unique<DialogJob>(DialogJob{GObjectPtr<GtkFileChooserNative>(chooser), multiple, std::move(reply)});
  // on_response takes the job back; the chooser lives as long as the job's reference.
  g_signal_connect(chooser, "response", G_CALLBACK(&on_response), job.release());
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace velmora::gtk
