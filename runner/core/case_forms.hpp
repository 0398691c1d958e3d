// The case forms beyond a plain body: a fixture, a table of rows, a list of types.
// Each registers its cases before main, like RUNNER_TEST, with kind unit; they are
// listed, filtered, shuffled and discovered as any other case.
//
//     struct Database {
//         Database() { open(); }    // set-up
//         ~Database() { close(); }  // tear-down
//         Connection conn;
//     };
//     RUNNER_TEST_F(Database, inserts) { REQUIRE(conn.insert(1)); }
//
// declares the case "Database::inserts", whose body is a member function of a class
// derived from the fixture, so it reads the fixture's public and protected members
// directly. Each run of the case makes a fresh fixture: an abort in its constructor
// or in the body is the case's failure, and the destructor runs in every case, also
// after the body aborted. A destructor declared noexcept(false) may abort, which is
// then the case's failure (after a body that aborted, the body's abort stays the
// failure); an abort in a plain, noexcept destructor ends the process, so such a
// destructor must use the checks that record a failure and go on. The descriptor
// spans "Database, inserts", the macro's arguments as written with one space after
// the comma.
//
//     struct Row { std::string_view label; int in, out; };
//     constexpr Row doubling[] = {{"zero", 0, 0}, {"two", 2, 4}};
//     RUNNER_TEST_P(doubles, doubling) { REQUIRE(twice(param.in) == param.out); }
//
// declares one case per row, "doubles::zero" and "doubles::two". A row whose type has
// a member `label` convertible to std::string_view is named by it, any other by its
// index from 0 ("doubles::0"). The rows are any range: a C array, std::array,
// std::vector, a function's result. They are read while static objects are
// initialised, so define the table before the declaration in the same file (or make it
// constant); each case keeps a copy of its row, which the body reads as `param`
// (a const reference). The descriptor spans the name.
//
//     RUNNER_TEST_T(round_trips, runner::Types<int, double, std::string>) {
//         REQUIRE(parse<TestType>(print(TestType{})) == TestType{});
//     }
//
// declares one case per type, named by runner::type_label<TestType>:
// "round_trips::int", "round_trips::double", "round_trips::std::string". The
// descriptor spans the name.
//
// The cases of one declaration share its source line and stay in declaration order
// (rows in table order, types in list order).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <new>
#include <source_location>
#include <string>
#include <string_view>  // also std::begin, without all of <iterator>
#include <type_traits>
#include <utility>

#include <runner/base/type_name.hpp>
#include <runner/core/case_registry.hpp>

namespace runner {

// The list of types of a typed case.
template <typename... Ts>
struct Types {};

// A type's label in the names of typed cases. A program may specialise it, before
// the declarations that use the type:
//   template <> inline constexpr std::string_view runner::type_label<Money> = "Money";
template <typename T>
inline constexpr std::string_view type_label = type_name<T>();
template <>
inline constexpr std::string_view type_label<std::string> = "std::string";
template <>
inline constexpr std::string_view type_label<std::string_view> = "std::string_view";

namespace detail {

// Registers a case whose descriptor spans span_length characters from the declaring
// macro's first argument.
void register_form_case(std::string name, std::uint64_t span_length,
                        const std::source_location& where, std::uint64_t spelling_length,
                        TestFn body);

// "<declared>::<label>".
std::string labelled_name(std::string_view declared, std::string_view label);

// The label of the row at `index`: "0", "1", ...
std::string row_index_label(std::size_t index);

// Runs one fixture case: Case derives from the fixture and holds the body.
template <typename Case>
TestFnResult run_fixture_case() {
    // The object's storage is owned apart from it, so that it is freed once whether
    // the constructor or the destructor aborts.
    struct Storage {
        alignas(Case) unsigned char bytes[sizeof(Case)];
    };
    struct Owner {
        Storage* storage = new Storage;
        ~Owner() { delete storage; }
    } owner;
    Case* const fixture = ::new (static_cast<void*>(owner.storage->bytes)) Case();
    try {
        fixture->runner_case_body();
    } catch (...) {
        // The body's abort is the case's failure. The tear-down still runs; an abort
        // in it has written its own report where it happened and must not replace
        // the body's.
        try {
            fixture->~Case();
        } catch (...) {
        }
        throw;
    }
    fixture->~Case();
    return {};
}

template <typename Case>
struct FixtureRegistrar {
    FixtureRegistrar(std::string_view name, const std::source_location& where,
                     std::uint64_t spelling_length) {
        register_form_case(std::string(name), name.size(), where, spelling_length,
                           &run_fixture_case<Case>);
    }
};

// The type of the rows of a C array or a container, as a range-for reads them.
template <typename Rows>
using RowOf = std::remove_cvref_t<decltype(*std::begin(std::declval<const Rows&>()))>;

template <typename Row>
concept LabelledRow = requires(const Row& row) {
    { row.label } -> std::convertible_to<std::string_view>;
};

template <typename Row>
struct RowsRegistrar {
    template <typename Rows>
    RowsRegistrar(std::string_view name, const std::source_location& where,
                  std::uint64_t spelling_length, const Rows& rows, void (*body)(const Row&)) {
        std::size_t index = 0;
        for (const Row& row : rows) {
            std::string label;
            if constexpr (LabelledRow<Row>)
                label = std::string_view(row.label);
            else
                label = row_index_label(index);
            register_form_case(labelled_name(name, label), name.size(), where, spelling_length,
                               [body, row]() -> TestFnResult {
                                   body(row);
                                   return {};
                               });
            ++index;
        }
    }
};

template <typename Case, typename List>
struct TypedRegistrar;

template <typename Case, typename... Ts>
struct TypedRegistrar<Case, Types<Ts...>> {
    TypedRegistrar(std::string_view name, const std::source_location& where,
                   std::uint64_t spelling_length) {
        (register_form_case(labelled_name(name, type_label<Ts>), name.size(), where,
                            spelling_length, &VoidBody::run<&Case::template runner_case_body<Ts>>),
         ...);
    }
};

}  // namespace detail
}  // namespace runner

// RUNNER_TEST_F(Fixture, name) { body }: a case named "Fixture::name" on a fresh Fixture.
#define RUNNER_TEST_F(Fixture, name)                                                              \
    namespace {                                                                                   \
    struct RUNNER_DETAIL_CAT(RUNNER_DETAIL_CAT(runner_fixture_case_, name), __LINE__) : Fixture { \
        void runner_case_body();                                                                  \
    };                                                                                            \
    }                                                                                             \
    static const ::runner::detail::FixtureRegistrar<RUNNER_DETAIL_CAT(                            \
        RUNNER_DETAIL_CAT(runner_fixture_case_, name), __LINE__)>                                 \
        RUNNER_DETAIL_CAT(RUNNER_DETAIL_CAT(runner_registered_fixture_case_, name), __LINE__){    \
            #Fixture "::" #name, ::std::source_location::current(),                               \
            RUNNER_DETAIL_SPELLING_LENGTH(RUNNER_TEST_F)};                                        \
    void RUNNER_DETAIL_CAT(RUNNER_DETAIL_CAT(runner_fixture_case_, name),                         \
                           __LINE__)::runner_case_body()

// RUNNER_TEST_P(name, rows) { body reading param }: a case "name::<label>" per row.
#define RUNNER_TEST_P(name, ...)                                                                 \
    static void name(const ::runner::detail::RowOf<decltype(__VA_ARGS__)>& param);               \
    static const ::runner::detail::RowsRegistrar<::runner::detail::RowOf<decltype(__VA_ARGS__)>> \
        RUNNER_DETAIL_CAT(runner_registered_rows_, name){                                        \
            #name, ::std::source_location::current(),                                            \
            RUNNER_DETAIL_SPELLING_LENGTH(RUNNER_TEST_P), (__VA_ARGS__), &name};                 \
    static void name([[maybe_unused]] const ::runner::detail::RowOf<decltype(__VA_ARGS__)>& param)

// RUNNER_TEST_T(name, runner::Types<A, B>) { body using TestType }: a case
// "name::<type label>" per type.
#define RUNNER_TEST_T(name, ...)                                                               \
    namespace {                                                                                \
    struct RUNNER_DETAIL_CAT(runner_typed_case_, name) {                                       \
        template <typename TestType>                                                           \
        static void runner_case_body();                                                        \
    };                                                                                         \
    }                                                                                          \
    static const ::runner::detail::TypedRegistrar<RUNNER_DETAIL_CAT(runner_typed_case_, name), \
                                                  __VA_ARGS__>                                 \
        RUNNER_DETAIL_CAT(runner_registered_types_, name){                                     \
            #name, ::std::source_location::current(),                                          \
            RUNNER_DETAIL_SPELLING_LENGTH(RUNNER_TEST_T)};                                     \
    template <typename TestType>                                                               \
    void RUNNER_DETAIL_CAT(runner_typed_case_, name)::runner_case_body()
