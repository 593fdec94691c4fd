// packlead-sim: runs the population model headless, for reproducible studies of its dynamics.
//
// The run is fully determined by the seed and the arguments: the same ones always give the same
// bytes on standard output and in the CSV files.
//
// main() parses the command line and reports the errors; the single run and the batch are in
// single_run.cpp and batch_run.cpp. Compiled into each of the two programs (see picture_program.cpp).

#include "app/packlead-sim/batch.h"
#include "app/packlead-sim/batch_run.h"
#include "app/packlead-sim/errors.h"
#include "app/packlead-sim/options.h"
#include "app/packlead-sim/picture_program.h"
#include "app/packlead-sim/single_run.h"
#include "app/packlead-sim/system.h"
#include "command_line/command_line.h"
#include "command_line/system.h"

#include <cstdio>
#include <new>
#include <string>

namespace Sim = Packlead::Sim;
namespace System = Packlead::Sim::System;
namespace CommandLine = Packlead::CommandLine;

namespace {

// One line on standard error, after the program's name.
void report(const std::string& message) { CommandLine::put_text(stderr, "packlead-sim: " + message + "\n"); }

}  // namespace

int main(int argc, char** argv) {
    CommandLine::prepare_standard_streams();
    System::prepare_standard_streams();
    System::install_stop_handlers();
    CommandLine::Arguments arguments = CommandLine::program_arguments(argc, argv);
    Sim::Options options;
    const CommandLine::Parser parser = Sim::command_line(options);
    const CommandLine::Outcome outcome = parser.parse(arguments.argc(), arguments.argv());
    if (outcome.action != CommandLine::Action::run) return parser.conclude(outcome);
    options.shards = outcome.operands;
    try {
        Sim::check_combination(options);
#ifndef PACKLEAD_SIM_PICTURES
        if (options.picture_path || options.runs_picture_path)
            return Sim::hand_over_to_picture_program(argv, options.picture_path ? "--history-png" : "--runs-png");
#endif
        if (options.merge) return Sim::merge_run(options, Sim::write_survival_picture);
        if (options.runs) return Sim::batch_run(options, Sim::write_picture, Sim::write_survival_picture);
        return Sim::single_run(options, Sim::write_picture);
    } catch (const Sim::ArgumentError& error) {
        report(error.message);
        return Sim::exit_bad_arguments;
    } catch (const Sim::OpenError& error) {
        report(error.message);
        return Sim::exit_bad_arguments;
    } catch (const Sim::WriteError& error) {
        report(error.message);
        return Sim::exit_failure;
    } catch (const Sim::Stopped& stop) {
        // The files that were not complete are gone; the conventional code of a stop by a signal.
        report(std::string("stopped by ") +
               (stop.signal == 2    ? "SIGINT"
                : stop.signal == 15 ? "SIGTERM"
                                    : "a signal") +
               " before the end; no output file was completed");
        return 128 + stop.signal;
    } catch (const std::bad_alloc&) {
        report("out of memory: the population grew beyond what this machine can hold");
        return Sim::exit_failure;
    }
}
