// A small program on the framework, for the end-to-end tests: its own context, test pages and
// a handful of commands that show how calls, answers, windows and events behave.
#include <brotli/encode.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "framework/args.h"
#include "framework/builder.h"
#include "framework/json.h"
#include "framework/json_writer.h"
#include "framework/runtime.h"
#ifdef TIKLON_E2E_PROGRAM_CONTEXT
#include "manifest/generate_context.h"
#endif

namespace {

namespace fs = std::filesystem;
using fw::Json;

struct Asset {
    std::string key;
    std::vector<std::uint8_t> brotli;
    std::size_t size = 0;
};

// The test pages, compressed the way the program's build compresses its front end.
const fw::AssetTable& test_assets() {
    // The statics outlive the call, since the function returns a reference to the table. The
    // vectors are not cleared first, so a second call would add the pages again; test_context
    // calls it once, from main.
    static std::vector<Asset> assets;
    static std::vector<fw::AssetEntry> entries;
    static fw::AssetTable table;
    const fs::path root = TIKLON_E2E_PAGES;
    for (const auto& file : fs::recursive_directory_iterator(root)) {
        if (!file.is_regular_file()) continue;
        std::ifstream in(file.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The key is the path below the root with forward slashes and a leading one:
        // root/sub/a.html becomes /sub/a.html. The size is taken from the uncompressed bytes.
        Asset a{"/" + fs::relative(file.path(), root).generic_string(), {}, bytes.size()};
        std::size_t out = BrotliEncoderMaxCompressedSize(bytes.size()) + 16;
        a.brotli.resize(out);
        // out goes in as the capacity of the buffer and comes back as the number of bytes written,
        // which is why the buffer is resized again afterwards.
        BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                              reinterpret_cast<const std::uint8_t*>(bytes.data()), &out, a.brotli.data());
        a.brotli.resize(out);
        assets.push_back(std::move(a));
    }
    // Entries are made once assets has stopped growing: a reallocation moves the strings, which
    // would break an entry that points into one of them.
    for (const auto& a : assets) entries.push_back({a.key, a.brotli, a.size});
    table = fw::AssetTable(entries, {});
    return table;
}

fw::Context test_context() {
    fw::Context c;
    c.identity = {"TiklonE2E", "1.0.0", "com.example.tiklon-e2e"};
    c.package.name = "TiklonE2E";
    c.package.version = {1, 0, 0};

    fw::WindowConfig main;
    main.label = "main";
    main.url = "index.html";
    main.title = "E2E Main";
    main.width = 640;
    main.height = 480;
    main.min_width = 400;
    main.min_height = 300;
    main.center = true;
    main.always_on_bottom = true;
    fw::WindowConfig splash;
    splash.label = "splashscreen";
    splash.url = "/splashscreen.html";
    splash.title = "E2E Splash";
    splash.width = 320;
    splash.height = 200;
    splash.center = true;
    splash.resizable = false;
    splash.decorations = false;
    splash.always_on_top = true;
    // The other way round from main, for the window settings the desktop carries out.
    splash.focusable = false;
    splash.maximizable = false;
    splash.minimizable = false;
    splash.visible_on_all_workspaces = true;
    splash.drag_drop_enabled = false;
    c.windows = {main, splash};

    // 16 x 16 pixels of four bytes make 1024 bytes. The vector is static so that they are still
    // there after the function returns, should the icon refer to them.
    static std::vector<std::uint8_t> icon(16 * 16 * 4, 0xff);
    c.icon = {16, 16, icon};
    c.assets = &test_assets();

    // The grants are listed per command key and name the window label main, so splashscreen gets
    // none from this table.
    std::map<std::string, std::vector<fw::Grant>, std::less<>> grants;
    for (const char* key : {"plugin:window|is_maximized", "plugin:window|maximize", "plugin:window|unmaximize",
                            "plugin:window|minimize", "plugin:window|close", "plugin:window|destroy",
                            "plugin:window|toggle_maximize", "plugin:window|start_dragging", "plugin:window|set_focus",
                            "plugin:event|listen", "plugin:event|unlisten", "plugin:event|emit", "plugin:dialog|save",
                            "plugin:fs|write_file", "plugin:app|version"}) {
        grants[key].push_back({"main", true});
    }
    c.capability = fw::ResolvedCapability(std::move(grants));
    return c;
}

// What the callbacks record for setup_info to report. One shared object serves setup, the event
// listener, the second-start callback and the command handler, and they take mutex before touching
// the fields.
struct Seen {
    std::mutex mutex;
    int setup_runs = 0;
    bool setup_on_ui_thread = false;
    bool setup_saw_both = false;
    Json second_starts = Json::array();
    Json native_heard = Json::array();  // what the native listener of "show-about" got
};

std::thread::id g_main_thread;
// The command keys the context grants, for the tests that try every one of them.
Json g_granted_keys = Json::array();

// Flushes after the line because stdout is fully buffered when it is a pipe, and a test waiting
// for the line would not see it in time.
void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Turns a body such as {"op":"set_title","title":"A"} into a window operation. A missing title
// counts as empty and a missing flag as true; an unknown or missing op gives an error.
fw::Result<fw::WindowOp> read_op(const Json& body) {
    const std::string op = body.value("op", "");
    if (op == "show") return fw::WindowOp::show();
    if (op == "hide") return fw::WindowOp::hide();
    if (op == "close") return fw::WindowOp::close();
    if (op == "focus") return fw::WindowOp::set_focus();
    if (op == "is_maximized") return fw::WindowOp::is_maximized();
    if (op == "set_title") return fw::WindowOp::set_title(body.value("title", ""));
    if (op == "set_decorations") return fw::WindowOp::set_decorations(body.value("flag", true));
    return fw::make_error("unknown op " + op);
}

// Returns whether the command name was known, not whether the answer has been given: late, emit
// and window_op return true while the answer is still left to a task. A body that is not JSON is
// read as null.
bool handle(fw::CommandCall& call, Seen& seen) {
    const Json body = std::holds_alternative<Json>(call.body) ? std::get<Json>(call.body) : Json();
    auto& r = call.responder;
    if (call.name == "echo") {
        r->resolve(body);
    } else if (call.name == "fail") {
        // C3 BC is valid UTF-8 and FF can never be, so this sends an error text with a malformed
        // byte through the answer path.
        r->reject("failed on purpose: \xC3\xBC \xFF");
    } else if (call.name == "late") {
        // The lambda takes a copy of r because call belongs to the caller and may be gone by the
        // time the task answers.
        fw::rt::spawn_task([r] {
            fw::rt::sleep_for(std::chrono::milliseconds(30));
            r->resolve("late");
        });
    } else if (call.name == "drop") {
        fw::rt::spawn_task([r] { (void)r; });  // the task ends without answering
    } else if (call.name == "list_labels") {
        r->resolve(Json::array({Json::array(), 0}));
    } else if (call.name == "emit") {
        fw::rt::spawn_task([app = call.app, r, body] {
            auto done = app->emit(body.value("event", ""), body.value("payload", Json()));
            if (done) r->resolve(nullptr);
            else r->reject(done.error());
        });
    } else if (call.name == "window_op") {
        // From a worker thread, as the program's tasks send them.
        fw::rt::spawn_task([app = call.app, r, body] {
            auto window = app->find_window(body.value("window", ""));
            // An unknown label is an ordinary answer here, not a rejection, so a test can tell it
            // from a failed operation.
            if (!window) return r->resolve("no window");
            auto op = read_op(body);
            if (!op) return r->reject(op.error());
            auto reply = app->send_window_op(window, *op);
            if (!reply) return r->reject(reply.error());
            // The reply is an optional inside a Result: the failure was handled above, and an
            // operation without a value answers null.
            r->resolve(reply->has_value() ? Json(**reply) : Json());
        });
    } else if (call.name == "setup_info") {
        std::lock_guard lock(seen.mutex);
        r->resolve(Json{{"runs", seen.setup_runs},
                        {"on_ui_thread", seen.setup_on_ui_thread},
                        {"saw_both", seen.setup_saw_both},
                        {"second_starts", seen.second_starts},
                        {"native_heard", seen.native_heard}});
    } else if (call.name == "granted_keys") {
        r->resolve(g_granted_keys);
    } else if (call.name == "paths") {
        auto data = call.app->app_data_dir();
        auto resources = call.app->resource_dir();
        // A path that cannot be found is reported as its error text in the same field, so the
        // command resolves in both cases.
        r->resolve(Json{{"app_data_dir", data ? data->string() : data.error()},
                        {"resource_dir", resources ? resources->string() : resources.error()}});
    } else {
        return false;
    }
    return true;
}

}  // namespace

// With --program-context the host runs the program's own context (windows, pages, capability)
// under its own commands, so its pages stay put for as long as a test needs them.
int main(int argc, char** argv) {
    g_main_thread = std::this_thread::get_id();
    fw::Context context = test_context();
#ifdef TIKLON_E2E_PROGRAM_CONTEXT
    if (argc > 1 && std::string_view(argv[1]) == "--program-context") context = tiklon::manifest::generate_context();
#else
    (void)argc;
    (void)argv;
#endif
    // Runs after the context has been chosen and before build takes it by move, so the keys belong
    // to the context in use.
    for (const auto& [key, grants] : context.capability.grants()) g_granted_keys.push_back(key);
    auto seen = std::make_shared<Seen>();
    fw::Builder builder;
    builder.plugin(fw::dialog_plugin())
        .plugin(fw::fs_plugin())
        .plugin(fw::single_instance_plugin([seen](const fw::AppRef& app, std::vector<std::string> args, std::string cwd) {
            {
                // The inner block gives up the lock before the printing and the window operations,
                // so no other callback waits on them.
                std::lock_guard lock(seen->mutex);
                seen->second_starts.push_back(Json{{"cwd", cwd}, {"args", args}});
            }
            say("second start: " + fw::to_json_text(Json{{"cwd", cwd}, {"args", args}}));
            if (auto main = app->find_window("main")) {
                (void)app->send_window_op(main, fw::WindowOp::show());
                (void)app->send_window_op(main, fw::WindowOp::set_focus());
            }
        }))
        .manage(seen)
        .setup([seen](const fw::AppRef& app) -> fw::Result<void> {
            // The lock is held until setup returns. The listener below takes the same
            // non-recursive mutex, so show-about must not be delivered on this thread before then.
            std::lock_guard lock(seen->mutex);
            seen->setup_runs++;
            seen->setup_on_ui_thread = std::this_thread::get_id() == g_main_thread;
            // True when both windows exist already, the label other finds nothing, and the managed
            // state is the very object that seen points to.
            seen->setup_saw_both = app->find_window("main") && app->find_window("splashscreen") &&
                                   !app->find_window("other") && fw::get_managed_state<Seen>(*app) == seen;
            app->listen("show-about", [seen](const Json& payload) {
                std::lock_guard lock(seen->mutex);
                seen->native_heard.push_back(payload);
            });
            say("setup");
            return fw::ok();
        })
        .invoke_handler([seen](fw::CommandCall& call) { return handle(call, *seen); });

    auto app = builder.build(std::move(context));
    if (!app) {
        std::fprintf(stderr, "cannot build the application: %s\n", app.error().c_str());
        return 101;
    }
    (*app)->run();
}
