"""Symbolic regression with DEAP: y = x^4 + x^3 + x^2 + x on 20 points of [-1, 1], programs
over {+, -, *, protected /} and x, fitness the sum of the absolute errors (minimised).
Population 1,000, 50 generations, tournament of 7, ramped half-and-half initialisation,
one-point crossover 0.9, subtree mutation 0.1, depth limit 17. Prints the wall time of the
evolution in milliseconds and the best fitness.

The tree builders and the mutation do what the kv side's do (bench/SymbolicRegression.h), so
that both sides evolve programs of the same shape and size:
- Initialisation: kv's ramp of depth 6 counts levels of nodes, 2 to 6, so its trees are 1 to 5
  edges high, while DEAP counts edges; the heights here are therefore 1 to 5. Half the trees
  are full; the other half are grown as kv grows them, with every node below the height drawn
  uniformly from all five instructions, the root included (DEAP's genGrow forces a function
  down to its minimum height).
- Subtree mutation: kv replaces a uniformly chosen subtree with a grown tree at most one edge
  less high than the subtree it replaces (a leaf becomes a leaf); DEAP's mutUniform would graft
  a fixed-size tree instead (genFull of height 0 to 2).
Node choice is uniform on both sides: DEAP's one-point crossover picks any node but the root,
and the kv side sets its non-terminal selection probability to 0.5, which makes its choice
uniform.

With --count it runs once more and prints "<evaluations> <nodes evaluated>" instead (nodes
evaluated: the program's length times the cases, summed over every evaluation), to compare
the work with a peer's."""
import math
import operator
import random
import sys
import time

from deap import algorithms, base, creator, gp, tools

COUNT = "--count" in sys.argv[1:]
CASES = [-1.0 + 2.0 * i / 19 for i in range(20)]
TARGET = [x ** 4 + x ** 3 + x ** 2 + x for x in CASES]
evaluations = 0
nodes = 0


def protected_div(a, b):
    return 1.0 if abs(b) < 1e-6 else a / b


pset = gp.PrimitiveSet("MAIN", 1)
pset.addPrimitive(operator.add, 2)
pset.addPrimitive(operator.sub, 2)
pset.addPrimitive(operator.mul, 2)
pset.addPrimitive(protected_div, 2)
pset.renameArguments(ARG0="x")

creator.create("FitnessMin", base.Fitness, weights=(-1.0,))
creator.create("Individual", gp.PrimitiveTree, fitness=creator.FitnessMin)



def grow(pset, height):
    """A tree of at most height edges, each node above that height drawn uniformly from the
    whole set (a terminal with the probability pset.terminalRatio)."""
    return gp.generate(pset, height, height, lambda h, depth: depth == h or random.random() < pset.terminalRatio)


def half_and_half(pset, min_, max_):
    """A full or a grown tree, with equal chances, of a height drawn from min_ to max_."""
    height = random.randint(min_, max_)
    return gp.genFull(pset, height, height) if random.random() < 0.5 else grow(pset, height)


def mut_subtree(individual, pset):
    """Replaces a uniformly chosen subtree of height h with a grown tree of height at most
    h - 1 (a leaf with a leaf)."""
    index = random.randrange(len(individual))
    slice_ = individual.searchSubtree(index)
    height = gp.PrimitiveTree(individual[slice_]).height
    individual[slice_] = grow(pset, max(height - 1, 0))
    return (individual,)


toolbox = base.Toolbox()
toolbox.register("expr", half_and_half, pset=pset, min_=1, max_=5)
toolbox.register("individual", tools.initIterate, creator.Individual, toolbox.expr)
toolbox.register("population", tools.initRepeat, list, toolbox.individual)
toolbox.register("compile", gp.compile, pset=pset)


def evaluate(individual):
    global evaluations, nodes
    if COUNT:
        evaluations += 1
        nodes += len(individual) * len(CASES)
    func = toolbox.compile(expr=individual)
    try:
        error = math.fsum(abs(func(x) - y) for x, y in zip(CASES, TARGET))
    except (OverflowError, ValueError):
        error = 1e30
    return (error if math.isfinite(error) else 1e30,)


toolbox.register("evaluate", evaluate)
toolbox.register("select", tools.selTournament, tournsize=7)
toolbox.register("mate", gp.cxOnePoint)
toolbox.register("mutate", mut_subtree, pset=pset)
toolbox.decorate("mate", gp.staticLimit(key=operator.attrgetter("height"), max_value=17))
toolbox.decorate("mutate", gp.staticLimit(key=operator.attrgetter("height"), max_value=17))

random.seed(12345)
t0 = time.perf_counter()
pop = toolbox.population(n=1000)
pop, _ = algorithms.eaSimple(pop, toolbox, cxpb=0.9, mutpb=0.1, ngen=50, verbose=False)
t1 = time.perf_counter()
if COUNT:
    print("%d %d" % (evaluations, nodes))
else:
    print("%.3f %g" % ((t1 - t0) * 1000.0, min(ind.fitness.values[0] for ind in pop)))
