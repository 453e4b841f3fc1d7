// The compiled part of the Python module: the library's instance, options
// and result as Python objects, the merge call with the interpreter lock
// released, and the library's errors raised as one internal exception that
// the package (python/vantrel/__init__.py) turns into its own classes.  An
// interrupted call raises KeyboardInterrupt.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "vantrel/vantrel.h"

namespace py = pybind11;

// The tests run from top to bottom and the first match wins, so a class derived from another one
// named here has to be tested before its base. A mismatch gives a null pointer rather than
// std::bad_cast. A new class derived directly from Error needs a line here, or Python sees only
// "error" for it.
static const char* kindOf(const vantrel::Error& e) {
    if (dynamic_cast<const vantrel::InputError*>(&e)) return "input";
    if (dynamic_cast<const vantrel::UsageError*>(&e)) return "usage";
    if (dynamic_cast<const vantrel::SolverError*>(&e)) return "solver";
    if (dynamic_cast<const vantrel::IoError*>(&e)) return "io";
    if (dynamic_cast<const vantrel::OutOfMemory*>(&e)) return "memory";
    return "error";
}

PYBIND11_MODULE(_vantrel, m) {
    m.doc() = "The compiled core of the vantrel package; use the package `vantrel` instead.";
    // Creates NativeError as an attribute of the module. It is static because the translator below
    // captures nothing, and because the translator runs long after this initialiser has returned.
    static py::exception<vantrel::Error> nativeError(m, "NativeError");
    // pybind11 calls this with the C++ exception that left a bound function, when the guards have
    // already taken the lock back. It must leave a Python error set or let the exception out: a
    // type that neither clause catches leaves the try block and goes on to the other translators,
    // where std::bad_alloc, for instance, becomes MemoryError.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            // An empty exception_ptr must not be rethrown. Interrupted is caught ahead of Error,
            // so that it becomes KeyboardInterrupt even if it derives from Error.
            if (p) std::rethrow_exception(p);
        } catch (const vantrel::Interrupted&) {
            // In the main thread a Ctrl-C sent on by a call in another thread
            // may be pending: it is the one KeyboardInterrupt raised here.
            // (Only the main thread runs the handlers: elsewhere nothing is pending.)
            if (PyErr_CheckSignals() != 0) return;
            // Reached when PyErr_CheckSignals returned 0, so no error is set yet. The early return
            // above leaves the error raised by the signal handler in place instead of replacing
            // it.
            PyErr_SetNone(PyExc_KeyboardInterrupt);
        } catch (const vantrel::Error& e) {
            // Both stay 0 for an error that is no InputError, so that the tuple has the same
            // length in every case.
            int line = 0, column = 0;
            // The catch by reference keeps the object's own class, which this cast and those in
            // kindOf depend on.
            if (auto* input = dynamic_cast<const vantrel::InputError*>(&e)) {
                line = input->line();
                column = input->column();
            }
            py::tuple args =
                py::make_tuple(kindOf(e), (int)e.status(), e.message(), e.details(), e.report(), line, column);
            // Python takes a tuple given here as the constructor's arguments, so the items become
            // e.args[0] to e.args[6], not one tuple in e.args[0].
            PyErr_SetObject(nativeError.ptr(), args.ptr());
        }
    });

    // A member that is a standard container is converted by pybind11/stl.h to a new Python object
    // at each read. An append from Python then changes only that copy; to change the member, the
    // whole list has to be assigned.
    py::class_<vantrel::Source>(m, "Source")
        .def(py::init<>())
        .def_readwrite("clauses", &vantrel::Source::clauses)
        .def_readwrite("weight", &vantrel::Source::weight)
        .def_readwrite("name", &vantrel::Source::name);

    // The call guard starts after pybind11 has converted the arguments and ends before it converts
    // the returned object, so from_file and from_text touch no Python object without the lock.
    // to_dimacs and atom_count have no guard and hold the lock throughout.
    py::class_<vantrel::Instance>(m, "Instance")
        .def(py::init<>())
        .def_readwrite("constraint", &vantrel::Instance::constraint)
        .def_readwrite("sources", &vantrel::Instance::sources)
        .def_readwrite("atom_weights", &vantrel::Instance::atomWeights)
        .def_readwrite("atom_names", &vantrel::Instance::atomNames)
        .def_readwrite("atoms", &vantrel::Instance::atoms)
        .def_static("from_file", &vantrel::Instance::fromFile, py::call_guard<py::gil_scoped_release>())
        .def_static("from_text", &vantrel::Instance::fromText, py::call_guard<py::gil_scoped_release>())
        .def("to_dimacs", &vantrel::Instance::toDimacs)
        .def("atom_count", &vantrel::Instance::atomCount);

    // No constructor is bound, so FormulaProfile() raises TypeError and Python gets a profile from
    // from_file or from_text. def_readonly bars assignment to a member, but a member of a
    // registered class still comes back as a reference into its owner, which it keeps alive.
    py::class_<vantrel::FormulaProfile>(m, "FormulaProfile")
        .def_readonly("instance", &vantrel::FormulaProfile::instance)
        .def_readonly("atoms", &vantrel::FormulaProfile::atoms)
        .def_readonly("dimacs", &vantrel::FormulaProfile::dimacs)
        .def_static("from_file", &vantrel::FormulaProfile::fromFile, py::call_guard<py::gil_scoped_release>())
        .def_static("from_text", &vantrel::FormulaProfile::fromText, py::call_guard<py::gil_scoped_release>());

    // Bound without a guard, so other Python threads wait while the formula is checked.
    m.def("check_formula", &vantrel::checkFormula);

    // The strings are the names that Python sees. Renaming a C++ member fails to compile here, but
    // a changed string breaks its Python users only when they run.
    py::class_<vantrel::Model>(m, "Model")
        .def_readonly("literals", &vantrel::Model::literals)
        .def_readonly("names", &vantrel::Model::names)
        .def_readonly("distances", &vantrel::Model::distances)
        .def_readonly("aggregate", &vantrel::Model::aggregate);

    py::class_<vantrel::TableRow>(m, "TableRow")
        .def_readonly("literals", &vantrel::TableRow::literals)
        .def_readonly("atoms", &vantrel::TableRow::atoms)
        .def_readonly("distances", &vantrel::TableRow::distances)
        .def_readonly("aggregate", &vantrel::TableRow::aggregate)
        .def_readonly("merged", &vantrel::TableRow::merged);

    // Where a member is a standard container, each read converts all of it. A Python loop that
    // indexes such a member of 1000 items through the table converts it 1000 times; reading it
    // once into a variable avoids that.
    py::class_<vantrel::DistanceTable>(m, "DistanceTable")
        .def_readonly("rows", &vantrel::DistanceTable::rows)
        .def_readonly("complete", &vantrel::DistanceTable::complete)
        .def_readonly("marked", &vantrel::DistanceTable::marked)
        .def_readonly("model_count", &vantrel::DistanceTable::modelCount)
        .def_readonly("source_without_model", &vantrel::DistanceTable::sourceWithoutModel);

    // Each member is handed over as it stands, without a look at the others: optimum can be read
    // when has_optimum is false, and likewise smaller, base_model and difference with their own
    // flags. Python code has to test the flag first. A member added to the C++ class stays
    // invisible to Python until it has a line here.
    py::class_<vantrel::Explanation>(m, "Explanation")
        .def_readonly("literals", &vantrel::Explanation::literals)
        .def_readonly("atoms", &vantrel::Explanation::atoms)
        .def_readonly("satisfies_constraint", &vantrel::Explanation::satisfiesConstraint)
        .def_readonly("violated", &vantrel::Explanation::violated)
        .def_readonly("source_without_model", &vantrel::Explanation::sourceWithoutModel)
        .def_readonly("distances", &vantrel::Explanation::distances)
        .def_readonly("aggregate", &vantrel::Explanation::aggregate)
        .def_readonly("optimised", &vantrel::Explanation::optimised)
        .def_readonly("has_optimum", &vantrel::Explanation::hasOptimum)
        .def_readonly("optimum", &vantrel::Explanation::optimum)
        .def_readonly("merged", &vantrel::Explanation::merged)
        .def_readonly("difference", &vantrel::Explanation::difference)
        .def_readonly("loss_position", &vantrel::Explanation::lossPosition)
        .def_readonly("loss_mine", &vantrel::Explanation::lossMine)
        .def_readonly("loss_theirs", &vantrel::Explanation::lossTheirs)
        .def_readonly("removed", &vantrel::Explanation::removed)
        .def_readonly("falsified", &vantrel::Explanation::falsified)
        .def_readonly("removed_set", &vantrel::Explanation::removedSet)
        .def_readonly("has_smaller", &vantrel::Explanation::hasSmaller)
        .def_readonly("smaller", &vantrel::Explanation::smaller)
        .def_readonly("quota_terms", &vantrel::Explanation::quotaTerms)
        .def_readonly("satisfied_sources", &vantrel::Explanation::satisfiedSources)
        .def_readonly("satisfied_weight", &vantrel::Explanation::satisfiedWeight)
        .def_readonly("quota", &vantrel::Explanation::quota)
        .def_readonly("quota_met", &vantrel::Explanation::quotaMet)
        .def_readonly("owa_terms", &vantrel::Explanation::owaTerms)
        .def_readonly("sorted_distances", &vantrel::Explanation::sortedDistances)
        .def_readonly("place_weights", &vantrel::Explanation::placeWeights)
        .def_readonly("change", &vantrel::Explanation::change)
        .def_readonly("change_operator", &vantrel::Explanation::changeOperator)
        .def_readonly("in_result", &vantrel::Explanation::inResult)
        .def_readonly("verdict", &vantrel::Explanation::verdict)
        .def_readonly("change_difference", &vantrel::Explanation::changeDifference)
        .def_readonly("change_minimal", &vantrel::Explanation::changeMinimal)
        .def_readonly("base_model", &vantrel::Explanation::baseModel)
        .def_readonly("has_base_model", &vantrel::Explanation::hasBaseModel)
        .def_readonly("has_difference", &vantrel::Explanation::hasDifference)
        .def_readonly("change_distance", &vantrel::Explanation::changeDistance)
        .def_readonly("least_distance", &vantrel::Explanation::leastDistance);

    // witness can be read whether or not has_witness is set, and nothing here ties holds to known.
    py::class_<vantrel::FormulaAnswer>(m, "FormulaAnswer")
        .def_readonly("known", &vantrel::FormulaAnswer::known)
        .def_readonly("holds", &vantrel::FormulaAnswer::holds)
        .def_readonly("has_witness", &vantrel::FormulaAnswer::hasWitness)
        .def_readonly("witness", &vantrel::FormulaAnswer::witness);

    // cnf_path reads like a member but calls cnfPath() at each access, with the lock held. The
    // five methods with a guard run without it, so two Python threads can be inside the same
    // Result at once.
    py::class_<vantrel::Result>(m, "Result")
        .def_readonly("optimum", &vantrel::Result::optimum)
        .def_readonly("has_optimum", &vantrel::Result::hasOptimum)
        .def_readonly("sorted_aggregate", &vantrel::Result::sortedAggregate)
        .def_readonly("models", &vantrel::Result::models)
        .def_readonly("models_complete", &vantrel::Result::modelsComplete)
        .def_readonly("source_names", &vantrel::Result::sourceNames)
        .def_readonly("report", &vantrel::Result::report)
        .def_property_readonly("cnf_path", &vantrel::Result::cnfPath)
        .def("write_cnf", &vantrel::Result::writeCnf, py::call_guard<py::gil_scoped_release>())
        .def("table", &vantrel::Result::table, py::call_guard<py::gil_scoped_release>())
        .def("explain", &vantrel::Result::explain, py::call_guard<py::gil_scoped_release>())
        .def("entails", &vantrel::Result::entails, py::call_guard<py::gil_scoped_release>())
        .def("consistent", &vantrel::Result::consistent, py::call_guard<py::gil_scoped_release>());

    // merge_file(path, format, distance, aggregation, within, power, solver,
    // timeout, models, show, output, questions, lex_encoding, problem_only,
    // removed, quota, owa) and
    // merge_instance(instance, ...).
    auto options = [](const std::string& distance, const std::string& aggregation, const std::string& within, int power,
                      const std::string& solver, int timeout, int models, bool show, const std::string& output,
                      bool questions, const std::string& lexEncoding, bool problemOnly, const std::string& removed,
                      long long quota, const std::vector<long long>& owa) {
        // Starts from the defaults of vantrel::Options, so a member not set here, such as format,
        // keeps its default. The order of these lines is free, but that of the parameters is not:
        // distance, aggregation and within are all strings, so a swap at a call would still
        // compile.
        vantrel::Options o;
        o.removed = removed;
        o.quota = quota;
        o.owa = owa;
        o.problemOnly = problemOnly;
        o.lexEncoding = lexEncoding;
        o.questions = questions;
        o.distance = distance;
        o.aggregation = aggregation;
        o.within = within;
        o.power = power;
        o.solver = solver;
        o.timeout = timeout;
        o.models = models;
        o.show = show;
        o.output = output;
        return o;
    };
    // No argument names or defaults are given, so Python passes all 17 arguments by position. A
    // wrong count, or a value that does not convert, such as None for a string or a power beyond
    // int, raises TypeError before the body runs. The helper is captured by value because the
    // bound function outlives this initialiser.
    m.def("merge_file",
          [options](const std::string& path, const std::string& format, const std::string& distance,
                    const std::string& aggregation, const std::string& within, int power, const std::string& solver,
                    int timeout, int models, bool show, const std::string& output, bool questions,
                    const std::string& lexEncoding, bool problemOnly, const std::string& removed, long long quota,
                    const std::vector<long long>& owa) {
              // The 15 settings shared with merge_instance go on in the helper's order; format is
              // set apart because merge_instance has none to give.
              vantrel::Options o = options(distance, aggregation, within, power, solver, timeout, models, show, output,
                                           questions, lexEncoding, problemOnly, removed, quota, owa);
              o.format = format;
              // Until this object is destroyed no Python object may be touched. That happens on
              // return or while an exception unwinds, so the lock is held again before the result
              // is converted or the translator runs.
              py::gil_scoped_release unlocked;
              return vantrel::merge(path, o);
          });
    // Takes 16 arguments, the instance standing in for path and format. A setting added to the
    // helper has to be added to both functions and to their Python callers.
    m.def("merge_instance",
          [options](const vantrel::Instance& instance, const std::string& distance, const std::string& aggregation,
                    const std::string& within, int power, const std::string& solver, int timeout, int models, bool show,
                    const std::string& output, bool questions, const std::string& lexEncoding, bool problemOnly,
                    const std::string& removed, long long quota, const std::vector<long long>& owa) {
              vantrel::Options o = options(distance, aggregation, within, power, solver, timeout, models, show, output,
                                           questions, lexEncoding, problemOnly, removed, quota, owa);
              // From here on another Python thread can run, and it must not assign to the members
              // of this instance until the call is over: merge gets a reference to the object that
              // Python holds, not a copy made here.
              py::gil_scoped_release unlocked;
              return vantrel::merge(instance, o);
          });
    // change_file(kind, op, path, format, solver, timeout, models, show,
    // output, questions, enumeration_limit) and change_instance(kind, op,
    // instance, ...): kind "revise" or "update".
    auto changeOptions = [](const std::string& solver, int timeout, int models, bool show, const std::string& output,
                            bool questions, long long enumerationLimit) {
        // Only seven members are set. The others, such as distance, aggregation and quota, keep
        // the defaults of vantrel::Options.
        vantrel::Options o;
        o.solver = solver;
        o.timeout = timeout;
        o.models = models;
        o.show = show;
        o.output = output;
        o.questions = questions;
        o.enumerationLimit = enumerationLimit;
        return o;
    };
    // The first five of the 11 arguments are strings, so pybind11 does not notice when two of them
    // are swapped.
    m.def("change_file",
          [changeOptions](const std::string& kind, const std::string& op, const std::string& path,
                          const std::string& format, const std::string& solver, int timeout, int models, bool show,
                          const std::string& output, bool questions, long long enumerationLimit) {
              // op is not part of the options: it goes to revise or update as an argument of its
              // own.
              vantrel::Options o = changeOptions(solver, timeout, models, show, output, questions, enumerationLimit);
              o.format = format;
              py::gil_scoped_release unlocked;
              // Only the exact string "revise" picks vantrel::revise; every other value, "Revise"
              // included, goes to vantrel::update.
              return kind == "revise" ? vantrel::revise(path, op, o) : vantrel::update(path, op, o);
          });
    m.def("change_instance",
          [changeOptions](const std::string& kind, const std::string& op, const vantrel::Instance& instance,
                          const std::string& solver, int timeout, int models, bool show, const std::string& output,
                          bool questions, long long enumerationLimit) {
              vantrel::Options o = changeOptions(solver, timeout, models, show, output, questions, enumerationLimit);
              // As in merge_instance, the instance is used by reference while the lock is free, so
              // other threads must leave it unchanged.
              py::gil_scoped_release unlocked;
              // The same choice as in change_file; the two have to stay alike, or one kind would
              // mean different things for a file and for an instance.
              return kind == "revise" ? vantrel::revise(instance, op, o) : vantrel::update(instance, op, o);
          });
    // The merged base as a value: its formula, and its equivalence to
    // another base or to a formula (Result.formula, vantrel.equivalent).
    m.def("base_formula", &vantrel::Result::formula, py::call_guard<py::gil_scoped_release>());
    // equivalent is overloaded, so its address alone would be ambiguous; overload_cast picks the
    // function by its parameter types.
    m.def("equivalent_bases", py::overload_cast<const vantrel::Result&, const vantrel::Result&>(&vantrel::equivalent),
          py::call_guard<py::gil_scoped_release>());
    // Has a Python name of its own, so a Result passed as the second argument raises TypeError
    // instead of reaching the other overload.
    m.def("equivalent_to_formula", py::overload_cast<const vantrel::Result&, const std::string&>(&vantrel::equivalent),
          py::call_guard<py::gil_scoped_release>());

    // The postulate checker (vantrel.postulates on random profiles).
    py::class_<vantrel::PostulatePiece>(m, "PostulatePiece")
        .def_readonly("label", &vantrel::PostulatePiece::label)
        .def_readonly("profile", &vantrel::PostulatePiece::profile)
        .def_readonly("text", &vantrel::PostulatePiece::text)
        .def_readonly("merged", &vantrel::PostulatePiece::merged);
    py::class_<vantrel::PostulateVerdict>(m, "PostulateVerdict")
        .def_readonly("name", &vantrel::PostulateVerdict::name)
        .def_readonly("holds", &vantrel::PostulateVerdict::holds)
        .def_readonly("has_premise", &vantrel::PostulateVerdict::hasPremise)
        .def_readonly("premise_met", &vantrel::PostulateVerdict::premiseMet)
        .def_readonly("counterexample", &vantrel::PostulateVerdict::counterexample)
        .def_readonly("why", &vantrel::PostulateVerdict::why);
    // The order differs from that of the merge functions: count, seed and atoms follow within, and
    // revise and update come last. seed is unsigned, so -1 is refused with TypeError and does not
    // wrap round.
    m.def("postulates", [](const std::string& distance, const std::string& aggregation, const std::string& within,
                           int count, unsigned seed, int atoms, long long quota, const std::vector<long long>& owa,
                           const std::string& revise, const std::string& update) {
        // In this body revise and update are the string parameters, not the library functions of
        // those names.
        vantrel::PostulateOptions o;
        o.revise = revise;
        o.update = update;
        o.quota = quota;
        o.owa = owa;
        o.distance = distance;
        o.aggregation = aggregation;
        o.within = within;
        o.count = count;
        o.seed = seed;
        o.atoms = atoms;
        // o holds C++ copies of all the arguments by now, so the run needs nothing that belongs to
        // Python.
        py::gil_scoped_release unlocked;
        return vantrel::postulates(o);
    });

    // Asked of the library when the module is imported, so the attribute gives the version that
    // the library itself reports.
    m.attr("__version__") = vantrel::version();
}
