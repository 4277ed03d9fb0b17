// Requests from the editor page: the `window.zarvokHost` script and its message handler.
#include <nlohmann/json.hpp>

#include "application.hpp"
#include "page_bridge_script.hpp"
#include "desktop_app.hpp"

namespace zarvok::gtk {
namespace {

// Answers each bridge request asynchronously: the page's JSON must carry the bridge key before its
// command is looked at, and an accepted command is handed to the bridge, whose callback later
// resolves or rejects the page's reply.
gboolean onMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto& app = *static_cast<Application*>(data);
  // Every frame of the main view can post here; only the editor's top frame knows the key.
  gchar* text = jsc_value_to_json(value, 0);
  // Parsing without exceptions turns bad text into a discarded value, which fails the object check
  // below and so gets the editor-only error.
  auto message = nlohmann::json::parse(text ? text : "", nullptr, false);
  g_free(text);
  const bool keyed = message.is_object() && message.contains("key") && message["key"].is_string() &&
                     bridgeKeyMatches(app.bridgeKey, message["key"].get_ref<const std::string&>());
  if (!keyed || !app.bridgeServes(app.mainView)) {
    webkit_script_message_reply_return_error_message(reply, "the host bridge serves the editor only");
    return TRUE;
  }
  if (!message.is_object() || !message.contains("command") || !message["command"].is_string()) {
    webkit_script_message_reply_return_error_message(reply, "malformed bridge request");
    return TRUE;
  }
  // The reply and JS context are held until the bridge callback runs, which releases each exactly
  // once after answering.
  webkit_script_message_reply_ref(reply);
  JSCContext* context = jsc_value_get_context(value);
  g_object_ref(context);
  // A request without "args" is invoked with an empty object.
  const auto args = message.contains("args") ? message["args"] : nlohmann::json::object();
  app.bridge->invoke(message["command"].get<std::string>(), args, [reply, context](bool ok, std::string payload) {
    if (ok) {
      JSCValue* result = jsc_value_new_string(context, payload.c_str());
      webkit_script_message_reply_return_value(reply, result);
      g_object_unref(result);
    } else {
      webkit_script_message_reply_return_error_message(reply, payload.c_str());
    }
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  });
  return TRUE;
}

}  // namespace

void installBridge(Application& app, WebKitUserContentManager* content) {
  const auto script = pageBridgeScript("linux", kAppVersion, kAppOrigin, app.bridgeKey);
  // Only the editor's pages get the bridge object, in their top frame only (patterns ignore the port).
  const auto scheme = app.editorOrigin.find("://");
  const auto hostEnd = app.editorOrigin.find(':', scheme + 3);
  const std::string pattern = app.editorOrigin.substr(0, hostEnd) + "/*";
  const char* allowList[] = {pattern.c_str(), nullptr};
  WebKitUserScript* userScript =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr);
  webkit_user_content_manager_add_script(content, userScript);
  webkit_user_script_unref(userScript);

  const std::string handler(kBridgeMessageHandler);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(), nullptr);
  // The detailed signal name limits onMessage to messages posted to this one handler.
  const std::string signal = "script-message-with-reply-received::" + handler;
  g_signal_connect(content, signal.c_str(), G_CALLBACK(onMessage), &app);
}

}  // namespace zarvok::gtk
