// A C++ user's program on the installed library: the council merged under
// max with the library's engine, its optimum and its merged models.
#include <vantrel/vantrel.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) return 64;
    vantrel::Options options;
    options.aggregation = "max";
    const vantrel::Result result = vantrel::merge(argv[1], options);
    std::printf("%s optimum %lld, %zu merged models\n", vantrel::version(), result.optimum.at(0), result.models.size());
    for (const vantrel::Model& model : result.models) {
        for (const std::string& name : model.names) std::printf(" %s", name.c_str());
        std::printf("\n");
    }
    return 0;
}
