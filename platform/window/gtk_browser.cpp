// The desktop host's embedded browser: a WebKitWebView laid over the top-level window's
// drawing in its GtkOverlay, placed at the web view item's rectangle. Navigations pass
// through decide-policy, so the program sees each one (and may stop it) before it starts;
// pages post messages through the script message handler "brantovale".
#include <webkit2/webkit2.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "platform/drawing/graphics.h"
#include "platform/window/embedded_browser.h"
#include "platform/window/gtk_host.h"

namespace {

// GTK calls the static callbacks with this object as their data, so it must stay at one address
// while they are connected. It holds its own reference to the view, which keeps the view valid
// whether or not it sits in an overlay.
class CGtkBrowser : public MEmbeddedBrowser {
 public:
  CGtkBrowser(CGtkHost& host, Hwnd top) : mHost(host), mTop(top) {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(content, "brantovale");
    // The signal's detail must be the registered handler name, or the page's messages do not
    // arrive here.
    g_signal_connect(content, "script-message-received::brantovale", G_CALLBACK(Message), this);
    mView = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content));
    // The view keeps its own reference to the content manager, so the one from its creation is
    // given back.
    g_object_unref(content);
    // A new widget has a floating reference; sinking it makes it ours, to be released in the
    // destructor.
    g_object_ref_sink(mView);
    // Showing the whole window with show_all would otherwise reveal a view that Place has hidden.
    gtk_widget_set_no_show_all(GTK_WIDGET(mView), TRUE);
    // Aligned to the start on both axes, the view takes its requested size instead of filling the
    // overlay, and its margins act as left and top coordinates.
    gtk_widget_set_halign(GTK_WIDGET(mView), GTK_ALIGN_START);
    gtk_widget_set_valign(GTK_WIDGET(mView), GTK_ALIGN_START);
    g_signal_connect(mView, "decide-policy", G_CALLBACK(Decide), this);
    g_signal_connect(mView, "context-menu", G_CALLBACK(ContextMenu), this);
    g_signal_connect(mView, "notify::title", G_CALLBACK(Changed), this);
    g_signal_connect(mView, "notify::uri", G_CALLBACK(Changed), this);
  }

  ~CGtkBrowser() override {
    // The handlers go first, because taking the view down may still emit signals and they would
    // reach an object half destroyed. The content manager is a separate object with a connection
    // of its own.
    g_signal_handlers_disconnect_by_data(mView, this);
    if (WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(mView))
      g_signal_handlers_disconnect_by_data(content, this);
    if (GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(mView)))
      gtk_container_remove(GTK_CONTAINER(parent), GTK_WIDGET(mView));
    // Destroying the widget makes GTK drop it, while our reference keeps the pointer valid until
    // the unref that follows.
    gtk_widget_destroy(GTK_WIDGET(mView));
    g_object_unref(mView);
  }

  // Puts the view into the overlay on the first call that finds one. Without an overlay the view
  // stays hidden, and the next call tries again.
  void Place(const Rect& rect, bool shown) override {
    GtkWidget* widget = GTK_WIDGET(mView);
    if (!gtk_widget_get_parent(widget))
      if (auto* overlay = static_cast<GtkWidget*>(mHost.OverlayOf(mTop)))
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay), widget);
    // The rectangle {20, 30, 320, 230} gives margins 20 and 30 and a size of 300 by 200. The size
    // is at least 1, since -1 would mean the natural size to GTK.
    gtk_widget_set_margin_start(widget, rect.left);
    gtk_widget_set_margin_top(widget, rect.top);
    gtk_widget_set_size_request(widget, std::max(1, rect.right - rect.left), std::max(1, rect.bottom - rect.top));
    if (shown && gtk_widget_get_parent(widget)) gtk_widget_show(widget);
    else gtk_widget_hide(widget);
  }

  void Navigate(const std::string& url) override {
    // Set before the load starts, so that Decide reports this navigation as the program's and not
    // the user's.
    mProgramNavigation = true;
    webkit_web_view_load_uri(mView, url.c_str());
  }

  void LoadHTML(const std::string& html, const std::string& baseURL) override {
    mProgramNavigation = true;
    // Without a base URL WebKit expects null, not an empty string.
    webkit_web_view_load_html(mView, html.c_str(), baseURL.empty() ? nullptr : baseURL.c_str());
  }

  void RunScript(const std::string& script, std::function<void(bool, const std::string&)> done) override {
    // The script finishes after this method has returned and the C callback carries one pointer,
    // so the function moves to the heap; Evaluated takes it over and deletes it.
    auto* call = new std::function<void(bool, const std::string&)>(std::move(done));
    webkit_web_view_evaluate_javascript(mView, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, Evaluated, call);
  }

  std::string URL() const override {
    // WebKit gives null while nothing has been loaded, which a std::string cannot be built from.
    const char* uri = webkit_web_view_get_uri(mView);
    return uri ? uri : "";
  }
  std::string Title() const override {
    const char* title = webkit_web_view_get_title(mView);
    return title ? title : "";
  }
  void SetUserAgent(const std::string& agent) override {
    // Null brings back WebKit's default agent.
    webkit_settings_set_user_agent(webkit_web_view_get_settings(mView), agent.empty() ? nullptr : agent.c_str());
  }
  void SetDeveloperTools(bool on) override {
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(mView), on);
  }
  void SetContextMenu(bool on) override { mContextMenu = on; }

 private:
  static gboolean Decide(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                         gpointer data) {
    auto& self = *static_cast<CGtkBrowser*>(data);
    // FALSE leaves other decisions, such as those on responses, to WebKit. The two types let
    // through both carry a navigation policy decision, which the cast below relies on.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A load the program asked for does not count as the user's, even if it began during a click.
    // The flag covers one decision and is then cleared, so a later click is reported as the
    // user's.
    const bool user = webkit_navigation_action_is_user_gesture(action) && !self.mProgramNavigation;
    self.mProgramNavigation = false;
    // With no callback set, navigation is allowed. A request for a new window is put to the
    // callback too, so the program learns its URL although the engine then drops it.
    const bool go = !self.decideNavigation || self.decideNavigation(uri ? uri : "", user);
    // The engine never opens a window of its own.
    if (!go || type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) webkit_policy_decision_ignore(decision);
    else webkit_policy_decision_use(decision);
    return TRUE;
  }

  static gboolean ContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer data) {
    // TRUE tells WebKit the signal is handled, which keeps the menu from showing.
    return static_cast<CGtkBrowser*>(data)->mContextMenu ? FALSE : TRUE;
  }

  static void Changed(GObject*, GParamSpec*, gpointer data) {
    auto& self = *static_cast<CGtkBrowser*>(data);
    if (self.changed) self.changed();
  }

  static void Message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto& self = *static_cast<CGtkBrowser*>(data);
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    // Converts whatever the page posted to text. The string is ours to free; the value belongs to
    // result and is not released here.
    char* text = jsc_value_to_string(value);
    if (self.pageMessage) self.pageMessage(text ? text : "");
    g_free(text);
  }

  static void Evaluated(GObject* view, GAsyncResult* result, gpointer data) {
    // Takes ownership, so the function is deleted on return whether or not the script succeeded.
    // No CGtkBrowser is used here, just the function handed over by RunScript.
    std::unique_ptr<std::function<void(bool, const std::string&)>> done(
        static_cast<std::function<void(bool, const std::string&)>*>(data));
    GError* error = nullptr;
    // On failure the value is null and done gets false with an empty string.
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    std::string json;
    if (value) {
      char* text = jsc_value_to_json(value, 0);
      // A script that ran but gave undefined has no JSON form, so it is reported as "null".
      json = text ? text : "null";
      g_free(text);
      g_object_unref(value);
    }
    if (error) g_error_free(error);
    if (*done) (*done)(value != nullptr, json);
  }

  CGtkHost& mHost;
  Hwnd mTop;
  WebKitWebView* mView = nullptr;
  // True from a load the program starts until the next navigation decision.
  bool mProgramNavigation = false;
  // Off at the start: the page has no context menu until SetContextMenu(true).
  bool mContextMenu = false;
};

}  // namespace

// The browser keeps a reference to this host and asks it for the overlay in Place, so it must not
// be placed after the host is gone.
std::unique_ptr<MEmbeddedBrowser> CGtkHost::MakeBrowser(Hwnd top) { return std::make_unique<CGtkBrowser>(*this, top); }
