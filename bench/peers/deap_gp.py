"""Symbolic regression with DEAP: y = x^4 + x^3 + x^2 + x on 20 points of [-1, 1], programs
over {+, -, *, protected /} and x, fitness the sum of the absolute errors (minimised).
Population 1,000, 50 generations, tournament of 7, ramped half-and-half initialisation of
depth 2 to 6, one-point crossover 0.9, subtree mutation 0.1 (a new full subtree of depth 0 to
2), depth limit 17. Prints the wall time of the evolution in milliseconds and the best
fitness.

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

toolbox = base.Toolbox()
toolbox.register("expr", gp.genHalfAndHalf, pset=pset, min_=2, max_=6)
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
toolbox.register("expr_mut", gp.genFull, min_=0, max_=2)
toolbox.register("mutate", gp.mutUniform, expr=toolbox.expr_mut, pset=pset)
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
