/*
 * Runs one benchmark per call, picked by subcommand from a table. Adding an entry to the table is
 * enough to make it a subcommand, as main registers each entry with a callback into perform. That
 * function gives the run a fresh scratch folder and turns an exception into a failing exit status.
 */
#include "apps/vexlo-bench/Runs.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

namespace {

struct Run {
    const char* name;
    const char* purpose;
    void (*run)(const std::string& scratchFolder);
};

constexpr Run kRuns[] = {
    {"battle", "A full board against a crowded road and a boss at fast speed, drawn on this machine's GL",
     bench::runBattle},
    {"client", "Start-up, the first opening of every screen with full inventories, and memory over many games",
     bench::runClient},
    {"server", "Durable writes, best lists and the relay, with 1,000 connections on loopback", bench::runServer},
    {"writes", "The durable writes of the server run alone", bench::runWrites},
};

int perform(const Run& run)
{
    std::string folder = std::filesystem::temp_directory_path() / "vexlo-bench-XXXXXX";
    int status = EXIT_SUCCESS;
    try {
        // mkdtemp writes the chosen name over the six X's in place, so from here on folder names
        // the folder that was made.
        if (!mkdtemp(folder.data()))
            throw std::runtime_error("cannot make " + folder);
        run.run(folder);
    } catch (const std::exception& error) {
        std::cerr << "vexlo-bench: " << error.what() << '\n';
        status = EXIT_FAILURE;
    }
    // Placed after the try block, so the folder goes whether the run succeeded or threw.
    std::filesystem::remove_all(folder);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    int status = EXIT_SUCCESS;
    CLI::App app("Benchmarks of Vexlo Defense. Each prints one \"name value\" a line.", "vexlo-bench");
    app.require_subcommand(1);
    // The callbacks fire inside CLI11_PARSE. They hold references to status and to a table entry,
    // and both outlive the parse.
    for (const Run& run : kRuns)
        app.add_subcommand(run.name, run.purpose)->callback([&status, &run] { status = perform(run); });
    CLI11_PARSE(app, argc, argv);
    return status;
}
