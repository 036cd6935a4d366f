// The browser module: WebKitGTK views, each in a borderless GTK window, browsing in an ephemeral
// session (cookies, cache and site data stay in memory and go with the view).
#include "WebKitModule.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "WebViewPolicy.h"

namespace {

// One per view: the program holds it as the opaque view pointer, and the signal handlers and the
// title timer get it as their data, so it must stay at one address until destroy() has detached
// them.
struct View {
  // A copy, because the struct passed to create() may be a local of the caller; what self points
  // to must outlive the view.
  KestroveWebHost host;
  GtkWidget* window = nullptr;
  WebKitWebView* web = nullptr;
  bool failed = false;  // the current load failed: its end is no "complete"
  // The load has ended, its "complete" waits for the page title (which the page's process sends a
  // little later), at most kTitleWaitMs.
  bool completing = false;
  // GLib source id of the running title timer, 0 when there is none. Code that ends the timer also
  // zeroes this, as an ended id must not be removed again.
  guint titleWait = 0;
  bool shown = false;
  // The rectangle last given to GTK, in screen pixels, against which place() looks for changes.
  int x = 0, y = 0, width = 0, height = 0;
};

// A page without a title is still reported loaded after this delay, with an empty title.
constexpr guint kTitleWaitMs = 250;

// WebKit returns null for a missing title or address, from which a std::string must not be built.
std::string text(const char* s) { return s ? s : ""; }

// Reports a finished load once, whichever of load end, title or timer gets here first. The state
// is cleared before the callback, which runs the program's code, and v is not touched after it.
void complete(View* v) {
  if (!v->completing) return;
  v->completing = false;
  if (v->titleWait) g_source_remove(v->titleWait);
  v->titleWait = 0;
  v->host.loaded(v->host.self, text(webkit_web_view_get_title(v->web)).c_str());
}

gboolean onTitleWaitOver(gpointer data) {
  auto* v = static_cast<View*>(data);
  // Zeroed first so that complete() does not remove the very source that is running; the return
  // value ends it.
  v->titleWait = 0;
  complete(v);
  return G_SOURCE_REMOVE;
}

// A title that comes before the load ends does nothing here, since completing is still false;
// onLoadChanged then finds it set.
void onTitle(WebKitWebView* web, GParamSpec*, gpointer data) {
  if (!text(webkit_web_view_get_title(web)).empty()) complete(static_cast<View*>(data));
}

// TRUE tells WebKit that the decision was settled here, so each path returning it has first called
// use or ignore.
gboolean onDecidePolicy(WebKitWebView* web, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
  auto* v = static_cast<View*>(data);
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return FALSE;  // responses: the browser's own handling
  auto* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  std::string url = text(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
  auto kind = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ? app::NavigationKind::NewWindow
                                                                    : app::NavigationKind::InView;
  switch (app::decideNavigation(url, kind)) {
    case app::NavigationVerdict::AskOwner:
      if (v->host.navigationRequested(v->host.self, url.c_str())) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    // Ignoring the decision keeps a second window from opening. The load started in its place is a
    // navigation of this view and comes back here as InView, where the owner is asked.
    case app::NavigationVerdict::OpenInView:
      webkit_policy_decision_ignore(decision);
      webkit_web_view_load_uri(web, url.c_str());
      return TRUE;
    case app::NavigationVerdict::LetThrough:
      webkit_policy_decision_use(decision);
      return TRUE;
    case app::NavigationVerdict::Drop:
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case app::NavigationVerdict::Refuse:
      break;
  }
  webkit_policy_decision_ignore(decision);
  v->host.refused(v->host.self, url.c_str());
  return TRUE;
}

void onLoadChanged(WebKitWebView* web, WebKitLoadEvent event, gpointer data) {
  auto* v = static_cast<View*>(data);
  switch (event) {
    // Drops what the previous load left behind; otherwise its timer could report the new page as
    // loaded too early.
    case WEBKIT_LOAD_STARTED:
      v->failed = false;
      v->completing = false;
      if (v->titleWait) g_source_remove(v->titleWait);
      v->titleWait = 0;
      break;
    case WEBKIT_LOAD_COMMITTED:
      v->host.locationChanged(v->host.self, text(webkit_web_view_get_uri(web)).c_str());
      break;
    case WEBKIT_LOAD_FINISHED:
      // WebKit sends FINISHED after a failed load as well.
      if (v->failed) break;
      v->completing = true;
      // With a title at hand the load is reported at once. Otherwise a title arriving after 40 ms
      // reports it through onTitle, and with none the timer does so at 250 ms.
      if (text(webkit_web_view_get_title(web)).empty()) {
        v->titleWait = g_timeout_add(kTitleWaitMs, onTitleWaitOver, v);
      } else {
        complete(v);
      }
      break;
    default:
      break;
  }
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  auto* v = static_cast<View*>(data);
  // Set for given-up navigations too: they are not reported as failures, but the FINISHED that
  // follows must not count as a completed load either.
  v->failed = true;
  // A navigation given up (by the owner, by the policy, or by a newer one) is no failure of the page.
  bool givenUp = g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                 g_error_matches(error, WEBKIT_POLICY_ERROR,
                                 WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE);
  if (!givenUp) v->host.failed(v->host.self, text(uri).c_str(), error ? error->message : "load failed");
  return TRUE;  // no error page of the browser's own
}

// Returning null makes WebKit open no new view for the page's request.
GtkWidget* onCreate(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void onTerminated(WebKitWebView* web, WebKitWebProcessTerminationReason, gpointer data) {
  auto* v = static_cast<View*>(data);
  v->host.failed(v->host.self, text(webkit_web_view_get_uri(web)).c_str(), "the page's process ended");
}

int init() {
  // GTK's own settings stay in memory (no dconf database written for it).
  g_setenv("GSETTINGS_BACKEND", "memory", FALSE);
  // Nor a GPU shader cache of the browser's processes.
  g_setenv("MESA_SHADER_CACHE_DISABLE", "true", FALSE);
  // Must come before GTK is initialised. X11 is needed because create() ties the view to an X11
  // window id and place() positions it in screen coordinates.
  gdk_set_allowed_backends("x11");
  return gtk_init_check(nullptr, nullptr) ? 1 : 0;
}

void* create(const KestroveWebHost* host, unsigned long parent) {
  auto* v = new View{*host};
  v->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(v->window);
  gtk_window_set_decorated(w, FALSE);
  gtk_window_set_skip_taskbar_hint(w, TRUE);
  gtk_window_set_skip_pager_hint(w, TRUE);
  gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_UTILITY);
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  v->web = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  // The view keeps its own reference, so the context and its in-memory data go when the view does.
  g_object_unref(context);
  WebKitSettings* settings = webkit_web_view_get_settings(v->web);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
  webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
  // Drawn in software: no GPU shader cache written on the page's behalf.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gtk_container_add(GTK_CONTAINER(v->window), GTK_WIDGET(v->web));
  g_signal_connect(v->web, "decide-policy", G_CALLBACK(onDecidePolicy), v);
  g_signal_connect(v->web, "load-changed", G_CALLBACK(onLoadChanged), v);
  g_signal_connect(v->web, "load-failed", G_CALLBACK(onLoadFailed), v);
  g_signal_connect(v->web, "create", G_CALLBACK(onCreate), v);
  g_signal_connect(v->web, "web-process-terminated", G_CALLBACK(onTerminated), v);
  g_signal_connect(v->web, "notify::title", G_CALLBACK(onTitle), v);
  // Creates the underlying GdkWindow while the view stays hidden; without it there would be
  // nothing to make transient below.
  gtk_widget_realize(v->window);
  GdkDisplay* display = gdk_display_get_default();
  if (parent && GDK_IS_X11_DISPLAY(display)) {
    if (GdkWindow* foreign = gdk_x11_window_foreign_new_for_display(display, parent)) {
      gdk_window_set_transient_for(gtk_widget_get_window(v->window), foreign);
      g_object_unref(foreign);
    }
  }
  return v;
}

// The timer and the handlers go first, since both hold v and tearing down the window can still
// emit signals. The web view is the window's child and is destroyed with it.
void destroy(void* view) {
  auto* v = static_cast<View*>(view);
  if (v->titleWait) g_source_remove(v->titleWait);
  g_signal_handlers_disconnect_by_data(v->web, v);
  gtk_widget_destroy(v->window);
  delete v;
}

// Meant to be called repeatedly with the same values: only differences reach GTK. An empty
// rectangle hides the view just as visible 0 does.
void place(void* view, int visible, int x, int y, int width, int height) {
  auto* v = static_cast<View*>(view);
  if (!visible || width <= 0 || height <= 0) {
    if (v->shown) gtk_widget_hide(v->window);
    v->shown = false;
    return;
  }
  // A move from x 100 to 120 at the same size calls only the move. Both calls are repeated when a
  // hidden window is about to be shown.
  if (x != v->x || y != v->y || !v->shown) gtk_window_move(GTK_WINDOW(v->window), x, y);
  if (width != v->width || height != v->height || !v->shown)
    gtk_window_resize(GTK_WINDOW(v->window), width, height);
  v->x = x, v->y = y, v->width = width, v->height = height;
  if (!v->shown) gtk_widget_show_all(v->window);
  v->shown = true;
}

void load(void* view, const char* url) { webkit_web_view_load_uri(static_cast<View*>(view)->web, url); }

void pump() {
  // The bound of 100 keeps a busy page from holding up the program's loop; what is left waits for
  // the next pump().
  for (int i = 0; i < 100 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

// Filled by position, so the order must match the fields of KestroveWebApi.
const KestroveWebApi api = {init, create, destroy, place, load, pump};

}  // namespace

// The program finds this function by its name through dlsym, hence the C linkage and the exported
// symbol.
extern "C" __attribute__((visibility("default"))) const KestroveWebApi* kestrove_webkit_api(void) {
  return &api;
}
